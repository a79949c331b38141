// What the Wine tests share: pictures read back from PNG files, the screen under the
// host's window, and mouse gestures given to a window with xdotool.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/Geometry.h"
#include "x11/DropSource.h"

namespace winetest {

// A PNG file as 32-bit pixels.
class Picture {
public:
    explicit Picture(const std::filesystem::path& png);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const;
    int width() const;
    int height() const;
    // How many pixels of area differ by more than tolerance in some colour channel.
    int differing(const Picture& other, const gui::CRect& area, int tolerance) const;

private:
    uint32_t at(int x, int y) const;
    cairo_surface_t* surface;
};

// Where the suite's pictures go, to be looked at (made on first use).
std::filesystem::path renderFolder();

// What the screen shows of a width x height window at the host's place, as a PNG.
bool captureWindow(const std::filesystem::path& png, int width, int height);

void xdotool(const std::vector<std::string>& args);

// Drops a text/uri-list on the X window of a Wine top-level (Wine makes it a
// WM_DROPFILES for the window under the point) at a frame point.
xtest::DropSource::Result dropOn(const std::string& window, const std::string& uriList, gui::CPoint at);

// One thing a musician does with the mouse, in frame coordinates of a window whose
// top-left corner is at the host's place on the screen.
struct Gesture {
    enum Kind { click, drag, wheelUp } kind;
    gui::CPoint at;
    gui::CPoint to{};  // where a drag ends
    int times = 1;     // wheel notches

    // The points a drag passes, its end last.
    std::vector<gui::CPoint> dragPath() const;
    void onScreen() const;
};

}  // namespace winetest
