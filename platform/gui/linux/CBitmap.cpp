/*
 * Decodes a PNG held in memory into a cairo surface, which readPng feeds piece by piece from a
 * cursor. When the resource is absent, empty or cannot be decoded, the constructor returns early
 * without storing a picture.
 */
#include "platform/gui/CBitmap.h"

#include <cstring>

#include "platform/gui/linux/CairoNative.h"

namespace gui {
namespace {

struct ByteCursor {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<ByteCursor*>(closure);
    // The cursor never passes size, so the subtraction cannot wrap. With 10 bytes and at 8, a
    // request for 4 fails instead of being cut short.
    if (length > cursor->size - cursor->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->data + cursor->at, length);
    cursor->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CBitmap::CBitmap(const BitmapResourceTable& table, int id) : id(id) {
    const BitmapResource* resource = table.find(id);
    if (!resource || !resource->png || resource->pngSize == 0) return;
    // It can live on the stack because cairo reads the whole stream before the call returns.
    ByteCursor cursor{resource->png, resource->pngSize, 0};
    auto picture = std::make_unique<Native>(cairo_image_surface_create_from_png_stream(readPng, &cursor));
    // Cairo reports a failure through the surface's status, not by returning null.
    if (cairo_surface_status(picture->surface) != CAIRO_STATUS_SUCCESS) return;
    width = cairo_image_surface_get_width(picture->surface);
    height = cairo_image_surface_get_height(picture->surface);
    decoded = std::move(picture);
}

CBitmap::~CBitmap() = default;

}  // namespace gui
