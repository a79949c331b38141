// A top-level window of a host program, on its own X connection, whose id is
// handed to a plug-in editor as its parent (the way a DAW does).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

class HostWindow {
public:
    // Null with a reason on standard error when there is no X display.
    static std::unique_ptr<HostWindow> open(int width, int height, const std::string& title, int x = 50, int y = 50);
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    uint32_t id() const { return window; }
    xcb_connection_t* connection() const { return xcb; }
    // Drains the window's events; false once the user asked to close it.
    bool pump();
    // Destroys the window now (the editor inside goes with it).
    void destroy();
    // Waits until the server has handled every request made so far.
    void sync();

private:
    HostWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t deleteAtom);

    xcb_connection_t* xcb;
    xcb_window_t window;
    xcb_atom_t deleteWindow;
};
