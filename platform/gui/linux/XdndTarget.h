// Our window as the target of file drops (XDND version 5). Sources that look at the
// host's top-level window find us through XdndProxy on every ancestor; sources that
// look for the deepest aware window find us directly. A drop is accepted only where
// the frame has a drop target and only as text/uri-list; the first file:// URI that
// names a readable regular file is handed to the frame at the drop position.
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/gui/Geometry.h"

namespace gui {

class CFrame;

class XdndTarget {
public:
    XdndTarget(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, CFrame& frame);
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // Marks our window aware and points every ancestor below the root at it.
    void install();
    // Removes what install set on windows that still exist.
    void uninstall();
    // Handles a client message or selection notification of the drop protocol;
    // false when the event is not ours.
    bool handle(const xcb_generic_event_t* event);

private:
    struct Atoms {
        xcb_atom_t aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
            uriList, data;
    };
    void onEnter(const xcb_client_message_event_t& message);
    void onPosition(const xcb_client_message_event_t& message);
    void onDrop(const xcb_client_message_event_t& message);
    void onSelection(const xcb_selection_notify_event_t& notify);
    void send(xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    void finish(bool success);
    void forget();

    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_window_t root;
    CFrame& frame;
    Atoms atoms{};
    std::vector<xcb_window_t> proxied;

    xcb_window_t source = XCB_NONE;
    xcb_window_t addressed = XCB_NONE;  // the window the source talks to: ours or a proxying ancestor
    bool uriListOffered = false;
    bool accepted = false;
    bool awaitingData = false;
    CPoint dropPoint;
};

}  // namespace gui
