// A top-level window of a host program, on its own X connection, whose id is
// handed to a plug-in editor as its parent (the way a DAW does).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HostWindow {
public:
    // Null with a reason on standard error when there is no X display.
    static std::unique_ptr<HostWindow> open(int width, int height, const std::string& title, int x = 50, int y = 50);
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    uint32_t id() const { return window; }
    xcb_connection_t* connection() const { return xcb; }
    // A key pressed in the window or anything inside it: its keysym (a Latin-1
    // character in lower case, 0x20 for space) and whether Control was held.
    using KeyHandler = std::function<void(uint32_t keysym, bool control)>;
    // A click on a click catcher.
    using ClickHandler = std::function<void()>;
    // Drains the window's events; false once the user asked to close it.
    bool pump(const KeyHandler& onKey = {}, const ClickHandler& onClick = {});
    // A window inside this one at (x, y), for an editor to open in; XCB_NONE when
    // it could not be made. Later areas lie on top of earlier ones.
    uint32_t addArea(int x, int y, int width, int height);
    // An invisible area over the whole window that takes the clicks on everything
    // below it for pump to report, as an open menu needs; removed with removeArea.
    uint32_t addClickCatcher();
    void removeArea(uint32_t area);
    // What the window shows now, children included, as a PNG file.
    bool writePng(const std::string& path, std::string& error);
    // Destroys the window now (the editor inside goes with it).
    void destroy();
    // Waits until the server has handled every request made so far.
    void sync();

private:
    HostWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t deleteAtom);
    uint32_t keysymOf(uint8_t keycode);
    uint32_t addChild(int x, int y, int width, int height, uint16_t windowClass, uint32_t events);

    xcb_connection_t* xcb;
    xcb_window_t window;
    xcb_atom_t deleteWindow;
    std::vector<uint32_t> keysyms;  // the first keysym of each keycode from minKeycode
    uint8_t minKeycode = 0;
    uint8_t keysymsPerKeycode = 0;
};
