#include "HostWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

}  // namespace

HostWindow::HostWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t deleteAtom)
    : xcb(connection), window(window), deleteWindow(deleteAtom) {}

std::unique_ptr<HostWindow> HostWindow::open(int width, int height, const std::string& title, int x, int y) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        std::fprintf(stderr, "cannot open the X display (is DISPLAY set?)\n");
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = intern(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteAtom);
    xcb_map_window(c, window);
    std::unique_ptr<HostWindow> host(new HostWindow(c, window, deleteAtom));
    host->sync();  // the window exists on the server before an editor is given its id
    return host;
}

HostWindow::~HostWindow() {
    destroy();
    xcb_disconnect(xcb);
}

void HostWindow::sync() { std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr)); }

bool HostWindow::pump() {
    bool open = window != XCB_NONE;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow)
            open = false;
        std::free(event);
    }
    return open && !xcb_connection_has_error(xcb);
}

void HostWindow::destroy() {
    if (window == XCB_NONE) return;
    xcb_destroy_window(xcb, window);
    window = XCB_NONE;
    sync();
}
