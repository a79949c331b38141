/*
 * Creates a top-level window on a private X connection, lets editors open inside it, and reports
 * its keys, clicks and close requests through pump. Requests are only queued by xcb, so methods
 * whose effect other connections must see end with sync, a round trip to the server. The window id
 * doubles as state: it becomes XCB_NONE in destroy, after which pump answers false and writePng
 * fails. The connection outlives the window and is closed in the destructor.
 */
#include "HostWindow.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The 0 asks the server to create the atom if it does not exist yet. Without a reply the result is
// XCB_NONE.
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
    // xcb_connect never returns null; a failed connection is an object in an error state that
    // still has to be freed with xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        std::fprintf(stderr, "cannot open the X display (is DISPLAY set?)\n");
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen that the display name selects, since the setup data offers them only as
    // a sequence.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    const xcb_window_t window = xcb_generate_id(c);
    // Keys pressed inside the editors come up to this window unless they take them.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS};
    // The entries of values must follow the order of the mask bits, back pixel before event mask,
    // because the protocol matches them by position.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = intern(c, "WM_DELETE_WINDOW");
    // With this protocol announced, a window manager sends a message when the user closes the
    // window instead of cutting the connection; pump looks for that message.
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

// The focus itself is of no interest. The server handles one connection's requests in order, so a
// reply to this one means that all earlier ones are done.
void HostWindow::sync() { std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr)); }

bool HostWindow::pump(const KeyHandler& onKey, const ClickHandler& onClick) {
    bool open = window != XCB_NONE;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        // The top bit marks events sent by another client, as a window manager's close message is;
        // left in, it would keep the type from matching XCB_CLIENT_MESSAGE.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow)
            open = false;
        if (type == XCB_KEY_PRESS && onKey) {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            onKey(keysymOf(key->detail), key->state & XCB_MOD_MASK_CONTROL);
        }
        if (type == XCB_BUTTON_PRESS && onClick) onClick();
        std::free(event);
    }
    // A lost server ends the caller's loop just as a close request does.
    return open && !xcb_connection_has_error(xcb);
}

// Fetches the keyboard table at the first key press and keeps it. If the server gives no reply the
// table stays empty, the key counts as 0, and the next press tries again.
uint32_t HostWindow::keysymOf(uint8_t keycode) {
    if (keysyms.empty()) {
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        minKeycode = setup->min_keycode;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            xcb, xcb_get_keyboard_mapping(xcb, minKeycode, uint8_t(setup->max_keycode - minKeycode + 1)), nullptr);
        if (!reply) return 0;
        keysymsPerKeycode = reply->keysyms_per_keycode;
        const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(reply);
        const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
        // The reply holds a fixed number of keysyms per keycode in a row, and the first is the one
        // without Shift. With 7 per keycode, entries 0, 7, 14 and so on are kept. A count of 0
        // must not enter the loop, which would never advance.
        for (int k = 0; keysymsPerKeycode && k < count; k += keysymsPerKeycode) keysyms.push_back(all[k]);
        std::free(reply);
    }
    // With a lowest keycode of 8, keycode 38 gives index 30. A keycode below the minimum wraps to
    // a huge index, but the comparison on the next line turns it away first.
    const size_t index = size_t(keycode - minKeycode);
    return keycode >= minKeycode && index < keysyms.size() ? keysyms[index] : 0;
}

uint32_t HostWindow::addArea(int x, int y, int width, int height) {
    return addChild(x, y, width, height, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_EVENT_MASK_NO_EVENT);
}

// An input-only window draws nothing, so the picture below stays visible. Its size is the window's
// size at the moment of the call.
uint32_t HostWindow::addClickCatcher() {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    if (!geometry) return XCB_NONE;
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    return addChild(0, 0, width, height, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_EVENT_MASK_BUTTON_PRESS);
}

uint32_t HostWindow::addChild(int x, int y, int width, int height, uint16_t windowClass, uint32_t events) {
    const xcb_window_t area = xcb_generate_id(xcb);
    const uint32_t values[] = {events};
    // The checked request waits for the server's verdict, so a failure comes back here and not
    // later as an event in pump. The zero border and the inherited depth are also what an
    // input-only window requires.
    xcb_generic_error_t* error = xcb_request_check(
        xcb, xcb_create_window_checked(xcb, XCB_COPY_FROM_PARENT, area, window, int16_t(x), int16_t(y),
                                       uint16_t(width), uint16_t(height), 0, windowClass, XCB_COPY_FROM_PARENT,
                                       XCB_CW_EVENT_MASK, values));
    if (error) {
        std::free(error);
        return XCB_NONE;
    }
    xcb_map_window(xcb, area);
    sync();
    return area;
}

// Whatever was opened inside the area is destroyed with it, and is gone from the server on return.
void HostWindow::removeArea(uint32_t area) {
    xcb_destroy_window(xcb, area);
    sync();
}

bool HostWindow::writePng(const std::string& path, std::string& error) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    if (!geometry) {
        error = "the window is gone";
        return false;
    }
    const int width = geometry->width, height = geometry->height, depth = geometry->depth;
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        xcb, xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    // 24-bit true colour arrives as 32-bit pixels, the layout of cairo's RGB24.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    // The length check keeps cairo from reading past the reply: a window of 790 by 501 needs a
    // stride of 3160 and 1,583,160 bytes in all.
    if (!image || depth != 24 || xcb_get_image_data_length(image) < stride * height) {
        std::free(image);
        error = "the screen is not 24-bit true colour";
        return false;
    }
    // The surface borrows the reply's pixels without copying them, so the reply may be freed only
    // after the surface is destroyed.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(xcb_get_image_data(image), CAIRO_FORMAT_RGB24, width, height, stride);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    std::free(image);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

// A second call does nothing, which lets the destructor call it whether or not the window was
// destroyed earlier.
void HostWindow::destroy() {
    if (window == XCB_NONE) return;
    xcb_destroy_window(xcb, window);
    window = XCB_NONE;
    sync();
}
