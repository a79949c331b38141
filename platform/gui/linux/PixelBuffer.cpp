#include "platform/gui/PixelBuffer.h"

#include "platform/gui/linux/CairoNative.h"

namespace gui {

// Cairo's RGB24 is the buffer's layout: 32-bit pixels with the top byte unused.
PixelBuffer::PixelBuffer(int width, int height)
    : w(width), h(height), store(std::make_unique<Native>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))) {}

PixelBuffer::~PixelBuffer() = default;

const uint8_t* PixelBuffer::pixels() const {
    cairo_surface_flush(store->surface);
    return cairo_image_surface_get_data(store->surface);
}

int PixelBuffer::stride() const { return cairo_image_surface_get_stride(store->surface); }

bool PixelBuffer::writePng(const std::string& path) const {
    return cairo_surface_write_to_png(store->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gui
