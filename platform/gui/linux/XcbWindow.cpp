/*
 * Opens a private XCB connection, creates a child window under the host's and links it to a
 * CFrame: input goes from the event queue to the frame, pixels go from the frame's back buffer to
 * the server. open checks the screen before create makes the window; after that pumpEvents must be
 * called repeatedly, since nothing else reads the queue while the window is in use. Drawing
 * requested through push and drawing caused by Expose meet in pushArea. The lost flag ends both
 * directions and is never cleared, and the destructor copes with a window that was never created
 * or is already gone.
 */
#include "platform/gui/linux/XcbWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"
#include "platform/gui/linux/XdndTarget.h"

namespace gui {
namespace {

// STRUCTURE_NOTIFY brings the DestroyNotify that marks the window lost. Client messages and
// selection notifications need no bit here: the server delivers them without a selection.
constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Size in bytes of the PutImage request ahead of its pixels; pushArea subtracts it from the
// request limit.
constexpr std::size_t kPutImageHeader = 24;
constexpr uint8_t kBadWindow = 3;

// The back buffer (0x00RRGGBB pixels) goes to the server unchanged only in this format.
bool pixelsMatch(xcb_connection_t* c, const xcb_screen_t* screen) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The low byte must come first so that 0x00RRGGBB lies in memory as blue, green, red, unused,
    // the order the masks below ask for.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || screen->root_depth != 24) return false;
    bool format = false;
    // Depth 24 alone does not settle the pixel size: a server may pack such pixels into 3 bytes,
    // while the buffer uses 4.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        format |= f.data->depth == 24 && f.data->bits_per_pixel == 32;
    bool masks = false;
    // The root visual is looked up because the window is created with it, so its masks decide how
    // the pixels are read.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                masks = v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        }
    }
    return format && masks;
}

int modifiers(uint16_t state) {
    return ((state & XCB_MOD_MASK_SHIFT) ? kShift : 0) | ((state & XCB_MOD_MASK_CONTROL) ? kControl : 0);
}

int heldButtons(uint16_t state) {
    return ((state & XCB_BUTTON_MASK_1) ? kLButton : 0) | ((state & XCB_BUTTON_MASK_2) ? kMButton : 0) |
           ((state & XCB_BUTTON_MASK_3) ? kRButton : 0) | modifiers(state);
}

// Details other than 1 and 2 count as the right button, so callers first keep out everything above
// 3.
int buttonBit(uint8_t detail) { return detail == 1 ? kLButton : detail == 2 ? kMButton : kRButton; }

}  // namespace

// An X11 parent arrives as its window id in the pointer.
std::unique_ptr<FrameWindow> FrameWindow::open(void* parent, CFrame& frame) {
    return XcbWindow::open(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent)), frame);
}

// Copies the needed values out of screen and sends no request. window stays XCB_NONE until create,
// which tells the destructor what there is to undo.
XcbWindow::XcbWindow(xcb_connection_t* connection, const xcb_screen_t* screen, CFrame& frame)
    : connection(connection), root(screen->root), depth(screen->root_depth), visual(screen->root_visual),
      colormap(screen->default_colormap), frame(frame) {}

std::unique_ptr<XcbWindow> XcbWindow::open(uint32_t parent, CFrame& frame) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        std::fprintf(stderr, "editor: no X display to open the window on\n");
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect reports the display's preferred screen by number, but the setup data offers only
    // an iterator, so it is stepped that many times.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem || !pixelsMatch(connection, screens.data)) {
        xcb_disconnect(connection);
        std::fprintf(stderr, "editor: the X screen is not 24-bit true colour; no window\n");
        return nullptr;
    }
    // From here the object owns the connection, so a failed create needs no disconnect of its own:
    // destroying result does it. The earlier exits have to disconnect by hand.
    std::unique_ptr<XcbWindow> result(new XcbWindow(connection, screens.data, frame));
    if (!result->create(parent)) return nullptr;
    return result;
}

bool XcbWindow::create(uint32_t parent) {
    window = xcb_generate_id(connection);
    const CRect size = frame.getViewSize();
    // No background: the server never clears exposed parts, we repaint them.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, kEventMask, colormap};
    // The values must stand in the order of their mask bits, lowest first. Border pixel and
    // colormap are given explicitly because the defaults inherited from a parent of another depth
    // would fail with a match error. The checked call waits for the server's answer, so a missing
    // parent shows up here and not later as an event.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_create_window_checked(connection, depth, window, parent, 0, 0,
                                              static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()),
                                              0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                                              XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK |
                                                  XCB_CW_COLORMAP,
                                              values));
    if (error) {
        std::free(error);
        window = XCB_NONE;
        return false;
    }
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    // The server states its limit in 4-byte units: 65535 units are 262140 bytes.
    maxRequestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // The drop properties are set before the window is mapped, so it is already a drop target when
    // it appears.
    xdnd = std::make_unique<XdndTarget>(connection, window, root, frame);
    xdnd->install();
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return true;
}

XcbWindow::~XcbWindow() {
    // After a failed create there is only the connection to close. Otherwise the properties go
    // first, while the window still exists to carry them.
    if (window != XCB_NONE) {
        if (xdnd) xdnd->uninstall();
        xcb_free_gc(connection, gc);
        xcb_destroy_window(connection, window);
        // One round trip collects the errors of a window already gone; they are dropped.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    }
    xdnd.reset();
    xcb_disconnect(connection);
}

bool XcbWindow::pumpEvents() {
    while (!lost) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) break;
        handle(event);
        std::free(event);
    }
    // xcb_poll_for_event returns null both for an empty queue and for a broken connection; this
    // tells them apart.
    if (xcb_connection_has_error(connection)) lost = true;
    return !lost;
}

void XcbWindow::handle(const xcb_generic_event_t* event) {
    // The top bit only marks events sent by another client; without the mask those would miss
    // their case. Type 0 is an error, not an event.
    switch (event->response_type & 0x7f) {
    case 0: {
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        // Only a bad-window error about our own window means it is gone; other errors, such as
        // those for vanished ancestors, are dropped.
        if (error->error_code == kBadWindow && error->resource_id == window) lost = true;
        break;
    }
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        pushArea({expose->x, expose->y, expose->x + expose->width, expose->y + expose->height});
        xcb_flush(connection);
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const CPoint where{press->event_x, press->event_y};
        // X reports wheel steps as presses of buttons 4 and 5. Higher numbers match neither branch
        // and are ignored.
        if (press->detail == 4 || press->detail == 5)
            frame.wheel(where, press->detail == 4 ? 1.0f : -1.0f, modifiers(press->state));
        else if (press->detail <= 3)
            frame.mouseDown(where, buttonBit(press->detail) | heldButtons(press->state));
        break;
    }
    case XCB_BUTTON_RELEASE: {
        const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        // X reports the state from just before the event, so the released button is still among
        // the held ones passed here. For a press it is not yet included, which is why that case
        // adds buttonBit.
        if (release->detail <= 3) frame.mouseUp({release->event_x, release->event_y}, heldButtons(release->state));
        break;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        frame.mouseMoved({motion->event_x, motion->event_y}, heldButtons(motion->state));
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window) lost = true;
        break;
    default:
        xdnd->handle(event);
        break;
    }
}

void XcbWindow::push(const std::vector<CRect>& areas) {
    // Flushes once after the last area instead of once per area.
    if (lost || areas.empty()) return;
    for (const CRect& area : areas) pushArea(area);
    xcb_flush(connection);
}

void XcbWindow::pushArea(const CRect& requested) {
    // Clipping keeps the offsets below from going negative or past the view. It also rules out a
    // zero width, by which the strip height is divided.
    const CRect area = requested.intersect(frame.getViewSize());
    if (area.isEmpty() || lost) return;
    const PixelBuffer& buffer = frame.getBackBuffer();
    // Fetched anew on each call because pixels() also flushes pending cairo drawing into the
    // memory it returns.
    const uint8_t* pixels = buffer.pixels();
    const int stride = buffer.stride();
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    // xcb_put_image does not split: each strip must fit one request.
    const int rowsPerStrip = static_cast<int>(std::max<std::size_t>(1, (maxRequestBytes - kPutImageHeader) / rowBytes));
    // With a limit of 262140 bytes and an area 800 pixels wide, a row takes 3200 bytes and a strip
    // holds (262140 - 24) / 3200 = 81 rows, so 200 rows go out as 81, 81 and 38.
    for (int top = area.top; top < area.bottom; top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, area.bottom - top);
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(rows);
        // stride counts bytes and a pixel has 4: with stride 3200, top 5 and left 10 start at 5 *
        // 3200 + 40 = 16040.
        const uint8_t* first = pixels + top * stride + area.left * 4;
        // Whole rows lie in the buffer as they are sent; a narrower area is copied together.
        if (rowBytes != static_cast<std::size_t>(stride)) {
            strip.resize(bytes);
            for (int r = 0; r < rows; ++r) std::memcpy(strip.data() + rowBytes * r, first + r * stride, rowBytes);
            first = strip.data();
        }
        // XCB has copied or written the pixels when this returns, so strip can be refilled for the
        // next pass.
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(area.left), static_cast<int16_t>(top), 0,
                      depth, static_cast<uint32_t>(bytes), first);
    }
}

}  // namespace gui
