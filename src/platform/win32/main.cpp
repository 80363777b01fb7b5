// The program's entry on Windows: the form runtime creates Form1 hidden, raises its load
// event and runs the message loop until the program ends.
#include "app/clock.h"
#include "platform/commandline.h"
#include "platform/win32/platform.h"
#include "platform/win32/text.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
    const tw::CommandLine command = tw::parseCommandLine(tw::commandLineArguments());
    if (command.kind != tw::CommandLine::Kind::Run) return tw::carryOutCommandLine(command);

    // The manifest asks for the common controls of version 6 (the dialog's themed controls).
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    tw_win32::Win32Platform platform(instance);
    if (!platform.create()) {
        ::MessageBoxW(nullptr, tw_win32::widen(platform.error()).c_str(), L"tarnwell", MB_OK | MB_ICONERROR);
        return 1;
    }
    tw::Form1 form(platform);
    platform.attach(&form);
    form.Form_Load();
    return platform.run();
}
