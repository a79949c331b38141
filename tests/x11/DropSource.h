// A file-manager stand-in: drags a text/uri-list onto a window with XDND and drops
// it. It can address the top-level under the pointer and follow its XdndProxy (as
// GTK does) or address the deepest aware window directly.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <string>

namespace xtest {

class DropSource {
public:
    struct Result {
        bool statusSeen = false;
        bool accepted = false;         // the last XdndStatus
        bool statusFromAddressed = false;  // its l[0] was the window we addressed
        bool finished = false;
        bool success = false;          // XdndFinished
        bool dataRequested = false;
    };

    DropSource();
    ~DropSource();

    // Drags data (text/uri-list) to root position (x, y) over target and drops it,
    // calling idle (the target side) while it waits. followProxy: address target and
    // send to the window its XdndProxy names.
    Result drop(xcb_window_t target, bool followProxy, int x, int y, const std::string& data,
                const std::function<void()>& idle);

private:
    xcb_atom_t atom(const char* name);
    xcb_window_t property(xcb_window_t window, xcb_atom_t name);
    void send(xcb_window_t destination, xcb_window_t addressed, xcb_atom_t type, uint32_t l1, uint32_t l2,
              uint32_t l3, uint32_t l4);
    // Handles the target's answers; true when XdndFinished came.
    bool pump(Result& result, xcb_window_t addressed, const std::string& data);

    xcb_connection_t* xcb;
    xcb_window_t root;
    xcb_window_t window;
};

}  // namespace xtest
