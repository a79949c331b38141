// What the toolkit's pictures are on Linux: cairo image surfaces.
#pragma once

#include <cairo.h>

#include "platform/gui/CBitmap.h"
#include "platform/gui/PixelBuffer.h"

namespace gui {

// Owns its surface: RGB24 for a back buffer, RGB24 or ARGB32 for a decoded PNG.
struct SurfaceHolder {
    explicit SurfaceHolder(cairo_surface_t* surface) : surface(surface) {}
    SurfaceHolder(const SurfaceHolder&) = delete;
    SurfaceHolder& operator=(const SurfaceHolder&) = delete;
    ~SurfaceHolder() { cairo_surface_destroy(surface); }
    cairo_surface_t* surface;
};

struct PixelBuffer::Native : SurfaceHolder {
    using SurfaceHolder::SurfaceHolder;
};

struct CBitmap::Native : SurfaceHolder {
    using SurfaceHolder::SurfaceHolder;
};

}  // namespace gui
