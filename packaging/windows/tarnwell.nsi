; The Windows installer of tarnwell, built by makensis from cmake/windist.cmake:
;   makensis -DVERSION=1.1.0 -DEXE=path\tarnwell.exe -DREADME=path\README.txt -DOUTFILE=setup.exe tarnwell.nsi
; Installs into Program Files with a Start-menu shortcut, optionally starts the clock with
; Windows, and registers an uninstaller with the installed programs. /S installs silently;
; /AUTOSTART with /S also turns on the start with Windows. The uninstaller keeps the settings.
; Nothing waits on a box in a silent run: the clock's --autostart reports into the details log,
; and a failure shows in the exit status (3: tarnwell.exe could not be replaced or removed,
; 4: the start with Windows could not be set). A clock running from the program's folder is
; asked to end before its files are touched, and an upgrade starts it again afterwards.
; A 64-bit installer for the 64-bit program (and for Windows without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "tarnwell"
!define COMPANY "tarnwell developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tarnwell"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${COMPANY}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start tarnwell"
!define MUI_FINISHPAGE_RUN_FUNCTION StartClock
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var ClockWasRunning

Section "tarnwell (required)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  Call CloseClock
  StrCpy $ClockWasRunning $R9
  ; The new program goes in beside the old one first; then the old one is deleted and the new
  ; one takes its name. A step that fails leaves the error flag.
  replace:
  ClearErrors
  File "/oname=tarnwell.exe.new" "${EXE}"
  ${IfNot} ${Errors}
  ${AndIf} ${FileExists} "$INSTDIR\tarnwell.exe"
    Delete "$INSTDIR\tarnwell.exe"
  ${EndIf}
  ${IfNot} ${Errors}
    Rename "$INSTDIR\tarnwell.exe.new" "$INSTDIR\tarnwell.exe"
  ${EndIf}
  ${If} ${Errors}
    Delete "$INSTDIR\tarnwell.exe.new"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$INSTDIR\tarnwell.exe is in use and cannot be replaced.$\r$\n$\r$\nEnd tarnwell (its tray menu: exit) and choose Retry." /SD IDCANCEL IDCANCEL failed
    Call CloseClock
    Goto replace
    failed:
    DetailPrint "tarnwell.exe could not be replaced: the installation is not complete."
    ${If} $ClockWasRunning = 1
      Call StartClock  ; the clock that was ended, as it was
    ${EndIf}
    SetErrorLevel 3
    Abort "tarnwell.exe could not be replaced."
  ${EndIf}
  File "/oname=README.txt" "${README}"
  ; The mark of an installed copy: the clock keeps its settings in %APPDATA%\tarnwell, never
  ; in this folder, even when it could write here.
  FileOpen $0 "$INSTDIR\tarnwell.installed" w
  FileWrite $0 "This copy of tarnwell was installed by its setup: it keeps its settings in %APPDATA%\tarnwell.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The Start-menu shortcut, for every user.
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\tarnwell.lnk" "$INSTDIR\tarnwell.exe"
  ; The entry of the installed programs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwell.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Off unless chosen (or /AUTOSTART with /S): the clock's own --autostart writes the value. Its
; output goes to the details log through a pipe, so it never shows a box.
Section /o "Start with Windows" SecAutostart
  nsExec::ExecToLog '"$INSTDIR\tarnwell.exe" --autostart on'
  Pop $0
  ${If} $0 != 0
    DetailPrint "The start with Windows could not be set (status $0)."
    SetErrorLevel 4
  ${EndIf}
SectionEnd

; Last: the clock that the upgrade ended starts again.
Section "-Restart"
  ${If} $ClockWasRunning = 1
    Call StartClock
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The clock, its Start-menu shortcut and its uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} "Start the clock when you log on to Windows."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecAutostart} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; Starts the installed clock as the user who logged on. An elevated installer hands the start
; to the running shell (Explorer starts the program it is given in its own, unelevated, session),
; so that the clock is not an administrator's; otherwise it starts the clock itself.
Function StartClock
  StrCpy $1 0
  StrCpy $2 0
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r2, i 4, *i .r3)'
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  FindWindow $3 "Shell_TrayWnd"
  ${If} $2 <> 0
  ${AndIf} $3 <> 0
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\tarnwell.exe"'
  ${Else}
    Exec '"$INSTDIR\tarnwell.exe"'
  ${EndIf}
FunctionEnd

; Asks every clock that runs from $INSTDIR\tarnwell.exe to end, as the system asks at logoff
; (WM_CLOSE: it removes its tray icon, writes nothing and exits), and waits up to 10 s for each.
; Clocks of other folders run on. $R9 is 1 afterwards when one was running.
!macro CLOSE_CLOCK UN
Function ${UN}CloseClock
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $R9 0
  StrCpy $0 0
  ${Do}
    FindWindow $0 "tarnwell.Form1" "" 0 $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    StrCpy $1 0
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
    System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i r1) p .r2'
    ${If} $2 P<> 0
      StrCpy $3 ""
      System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN})'
      ${If} $3 == "$INSTDIR\tarnwell.exe"
        StrCpy $R9 1
        DetailPrint "Ending the running clock..."
        System::Call 'user32::PostMessageW(p r0, i 0x10, p 0, p 0)'
        System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r4'
        ${If} $4 = 0
          StrCpy $0 0  ; ended: its window is gone, so the search starts again
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_CLOCK ""
!insertmacro CLOSE_CLOCK "un."

; The settings stay: %APPDATA%\tarnwell is the user's, and so is a tarnwell.ini that an earlier
; version left beside the program (the folder stays with it). The program goes first: when it
; cannot be removed, everything else stays too, so that the uninstaller can run again.
Section "Uninstall"
  Call un.CloseClock
  nsExec::ExecToLog '"$INSTDIR\tarnwell.exe" --autostart off'
  Pop $0
  remove:
  ClearErrors
  Delete "$INSTDIR\tarnwell.exe"
  ${If} ${FileExists} "$INSTDIR\tarnwell.exe"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$INSTDIR\tarnwell.exe is in use and cannot be removed.$\r$\n$\r$\nEnd tarnwell (its tray menu: exit) and choose Retry." /SD IDCANCEL IDCANCEL failed
    Call un.CloseClock
    Goto remove
    failed:
    DetailPrint "tarnwell.exe could not be removed: nothing was uninstalled."
    SetErrorLevel 3
    Abort "tarnwell.exe could not be removed."
  ${EndIf}
  Delete "$INSTDIR\tarnwell.installed"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\tarnwell.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
