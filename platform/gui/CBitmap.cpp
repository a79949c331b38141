/*
 * Decodes a picture's PNG bytes from memory into a cairo surface, once, in the constructor. Cairo
 * pulls the bytes through readPng, which moves a cursor on the constructor's stack; the cursor is
 * not needed after decoding.
 */
#include "platform/gui/CBitmap.h"

#include <cairo.h>

#include <cstring>

namespace gui {
namespace {

struct ByteCursor {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<ByteCursor*>(closure);
    // at never passes size, so the subtraction cannot wrap. With size 100 and at 90, a request for
    // 11 bytes fails.
    if (length > cursor->size - cursor->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->data + cursor->at, length);
    cursor->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CBitmap::CBitmap(const BitmapResourceTable& table, int id) : id(id) {
    const BitmapResource* resource = table.find(id);
    if (!resource || !resource->png || resource->pngSize == 0) return;
    ByteCursor cursor{resource->png, resource->pngSize, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPng, &cursor);
    // Cairo reports failure through the surface's status, not a null pointer.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return;
    }
    surface = decoded;
    width = cairo_image_surface_get_width(decoded);
    height = cairo_image_surface_get_height(decoded);
}

CBitmap::~CBitmap() {
    if (surface) cairo_surface_destroy(surface);
}

}  // namespace gui
