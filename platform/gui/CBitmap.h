// A picture loaded by number from the table of pictures compiled into the program.
// A number the table lacks, or bytes that do not decode, give an empty 0 x 0 bitmap.
#pragma once

#include "platform/gui/BitmapResource.h"
#include "platform/gui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gui {

class CBitmap {
public:
    CBitmap(const BitmapResourceTable& table, int id);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap();

    int getResourceId() const { return id; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isLoaded() const { return surface != nullptr; }
    // The decoded pixels; null for an empty bitmap.
    cairo_surface_t* getSurface() const { return surface; }

private:
    int id;
    int width = 0;
    int height = 0;
    cairo_surface_t* surface = nullptr;
};

}  // namespace gui
