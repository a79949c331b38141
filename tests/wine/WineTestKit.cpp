/*
 * Compares PNG pictures pixel by pixel through cairo, copies the host's part of the screen into a
 * PNG, and plays mouse gestures and file drops on it. Points come in as frame coordinates, and
 * kHostX and kHostY are added on the way to the screen, so (10, 20) lands at (60, 70).
 */
#include "WineTestKit.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "WineHost.h"
#include "x11/XServer.h"

namespace fs = std::filesystem;

namespace winetest {

// A file that cannot be read gives a surface in an error state, not a null pointer, so ok() has to
// be asked before pixels are.
Picture::Picture(const fs::path& png) : surface(cairo_image_surface_create_from_png(png.c_str())) {
    cairo_surface_flush(surface);
}

Picture::~Picture() { cairo_surface_destroy(surface); }

bool Picture::ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
int Picture::width() const { return cairo_image_surface_get_width(surface); }
int Picture::height() const { return cairo_image_surface_get_height(surface); }

uint32_t Picture::at(int x, int y) const {
    // The stride counts bytes and may exceed four per pixel, so the row is found in bytes before
    // the cast. Nothing checks x and y against the size.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

int Picture::differing(const Picture& other, const gui::CRect& area, int tolerance) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t a = at(x, y), b = other.at(x, y);
            int most = 0;
            // The top byte is left out, as it carries no colour. The largest channel difference
            // decides: 0x102030 against 0x102a30 gives 10, which counts at tolerance 8 but not at
            // 48.
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            count += most > tolerance;
        }
    }
    return count;
}

fs::path renderFolder() {
    const fs::path folder = fs::path(BRUNAVEL_BINARY_DIR) / "wine-renders";
    fs::create_directories(folder);
    return folder;
}

bool captureWindow(const fs::path& png, int width, int height) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, kHostX, kHostY, width, height, ~0u), nullptr);
    bool written = false;
    if (image) {
        // 24-bit true colour arrives as 32-bit pixels, the layout of cairo's RGB24.
        cairo_surface_t* out = cairo_image_surface_create_for_data(xcb_get_image_data(image), CAIRO_FORMAT_RGB24,
                                                                   width, height, width * 4);
        written = cairo_surface_write_to_png(out, png.c_str()) == CAIRO_STATUS_SUCCESS;
        // The surface only borrows the reply's pixels, so it goes before they are freed.
        cairo_surface_destroy(out);
        std::free(image);
    }
    xcb_disconnect(c);
    return written;
}

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    xtest::runTool(all);
}

xtest::DropSource::Result dropOn(const std::string& window, const std::string& uriList, gui::CPoint at) {
    xtest::DropSource source;
    // The id is decimal text from start(); an empty one makes stoul throw.
    return source.drop(static_cast<xcb_window_t>(std::stoul(window)), false, kHostX + at.x, kHostY + at.y, uriList,
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

std::vector<gui::CPoint> Gesture::dragPath() const {
    std::vector<gui::CPoint> path;
    for (int step = 1; step <= 4; ++step)
        path.push_back({at.x + (to.x - at.x) * step / 4, at.y + (to.y - at.y) * step / 4});
    return path;
}

void Gesture::onScreen() const {
    const auto move = [](gui::CPoint p) {
        xdotool({"mousemove", std::to_string(kHostX + p.x), std::to_string(kHostY + p.y)});
    };
    // xdotool presses buttons wherever the pointer is, so it has to be in place first.
    move(at);
    switch (kind) {
    case click:
        xdotool({"click", "1"});
        break;
    case drag:
        xdotool({"mousedown", "1"});
        for (const gui::CPoint p : dragPath()) move(p);
        xdotool({"mouseup", "1"});
        break;
    case wheelUp:
        // X reports a wheel notch upwards as a click of button 4.
        for (int i = 0; i < times; ++i) xdotool({"click", "4"});
        break;
    }
    // Wine reads the X events on its own; give it a moment before the next gesture.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace winetest
