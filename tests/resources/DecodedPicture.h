// A picture of the plug-in's table decoded with cairo, as the editor's toolkit
// decodes it, with what the tests read from it.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/gui/BitmapResource.h"

struct Rgb {
    int r, g, b;
};

class DecodedPicture {
public:
    explicit DecodedPicture(const gui::BitmapResource& resource);
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    bool ok() const;
    int width() const;
    int height() const;
    Rgb at(int x, int y) const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

// Relative luminance and contrast ratio as used for text legibility (1 .. 21).
double luminance(Rgb c);
double contrast(Rgb a, Rgb b);
std::string describe(Rgb c);
