// The host's window in the Windows test hosts: borderless, at (50, 50) of the screen,
// idling what it holds every 20 ms as a host's effEditIdle would, until the file
// named by quitFile appears (the Linux side of a test creates it).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct TestHostWindow {
    int width;
    int height;
    std::string quitFile;
    // Opens the editor in the window; false ends the run with status 2.
    std::function<bool(HWND)> open;
    std::function<void()> idle;
    // Called once the quit file appeared: before the window goes, or after it went
    // with everything in it (a host that destroys its window before closing the editor).
    std::function<void()> close;
    bool closeAfterWindow = false;

    // Runs the window until quit; the program's exit status.
    int run();
};
