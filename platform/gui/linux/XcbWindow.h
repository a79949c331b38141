// The frame shown in an X11 child window of the host's window, on a connection of
// its own. Events are drained when the editor idles; the back buffer is pushed in
// strips; Expose repaints from the back buffer. No X error can end the process:
// errors arrive as events and are dropped, and a window whose parent went away or
// whose connection broke is only marked lost.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/FrameWindow.h"

namespace gui {

class CFrame;
class XdndTarget;

class XcbWindow : public FrameWindow {
public:
    // Null when there is no X server, the parent does not exist, or the screen's
    // pixel format is not one the back buffer can be sent in unchanged.
    static std::unique_ptr<XcbWindow> open(uint32_t parent, CFrame& frame);
    XcbWindow(const XcbWindow&) = delete;
    XcbWindow& operator=(const XcbWindow&) = delete;
    ~XcbWindow() override;

    // Hands every waiting event to the frame; false once the window is lost.
    bool pumpEvents() override;
    // Sends these areas of the frame's back buffer to the window.
    void push(const std::vector<CRect>& areas) override;
    bool isLost() const { return lost; }
    uint32_t windowId() const { return window; }

private:
    XcbWindow(xcb_connection_t* connection, const xcb_screen_t* screen, CFrame& frame);
    bool create(uint32_t parent);
    void handle(const xcb_generic_event_t* event);
    void pushArea(const CRect& area);

    xcb_connection_t* connection;
    xcb_window_t root;
    uint8_t depth;
    xcb_visualid_t visual;
    xcb_colormap_t colormap;
    CFrame& frame;
    xcb_window_t window = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    std::unique_ptr<XdndTarget> xdnd;
    std::size_t maxRequestBytes = 0;
    std::vector<uint8_t> strip;
    bool lost = false;
};

}  // namespace gui
