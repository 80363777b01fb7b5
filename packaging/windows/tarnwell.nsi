; The Windows installer of tarnwell, built by makensis from cmake/windist.cmake:
;   makensis -DVERSION=1.1.0 -DEXE=path\tarnwell.exe -DREADME=path\README.txt -DOUTFILE=setup.exe tarnwell.nsi
; Installs into Program Files with a Start-menu shortcut, optionally starts the clock with
; Windows, and registers an uninstaller with the installed programs. /S installs silently;
; /AUTOSTART with /S also turns on the start with Windows. The uninstaller keeps the settings.
; A 64-bit installer for the 64-bit program (and for Windows without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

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
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnwell.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "tarnwell (required)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=tarnwell.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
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

; Off unless chosen (or /AUTOSTART with /S): the clock's own --autostart writes the value.
Section /o "Start with Windows" SecAutostart
  ExecWait '"$INSTDIR\tarnwell.exe" --autostart on'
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

; The settings stay: tarnwell.ini beside the program (the folder stays with it) and
; %APPDATA%\tarnwell are the user's.
Section "Uninstall"
  ExecWait '"$INSTDIR\tarnwell.exe" --autostart off'
  Delete "$INSTDIR\tarnwell.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\tarnwell.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
