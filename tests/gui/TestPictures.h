// Pictures for toolkit tests: PNG bytes made with cairo, kept in a table the way
// a program embeds its own, and pixel reads from a rendered frame.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gui/BitmapResource.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CFrame.h"

namespace guitest {

// A picture of horizontal bands, one colour each, all of bandWidth x height.
std::vector<unsigned char> bandsPng(const std::vector<gui::CColor>& bands, int bandWidth, int height);

class PictureTable {
public:
    void add(int id, std::vector<unsigned char> png, int width, int height);
    gui::BitmapResourceTable table();

private:
    std::vector<std::vector<unsigned char>> bytes;
    std::vector<gui::BitmapResource> entries;
};

// The colour at (x, y) of an RGB24 surface or of a frame's back buffer (alpha reads as opaque).
gui::CColor pixel(cairo_surface_t* surface, int x, int y);
gui::CColor pixel(gui::CFrame& frame, int x, int y);

}  // namespace guitest
