/*
 * Decodes a PNG held in memory into a cairo surface and reads single pixels from it, with helpers
 * that turn colours into luminance, contrast and text. A failed decode is kept as a surface in
 * error state, which makes the size 0 x 0 and every pixel lookup out of range.
 */
#include "DecodedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct Reader {
    const unsigned char* data;
    std::size_t left;
};

// Cairo expects the full length or an error, so a short remainder fails instead of being copied in
// part.
cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (length > reader->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data, length);
    reader->data += length;
    reader->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

DecodedPicture::DecodedPicture(const gui::BitmapResource& resource) {
    // A local reader is enough because cairo reads the whole stream during the call.
    Reader reader{resource.png, resource.pngSize};
    surface_ = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    cairo_surface_flush(surface_);
}

DecodedPicture::~DecodedPicture() { cairo_surface_destroy(surface_); }

bool DecodedPicture::ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
int DecodedPicture::width() const { return ok() ? cairo_image_surface_get_width(surface_) : 0; }
int DecodedPicture::height() const { return ok() ? cairo_image_surface_get_height(surface_) : 0; }

// Outside the picture the result is -1 in each channel, which no real pixel can give.
Rgb DecodedPicture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {-1, -1, -1};
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // Pixels are native-endian 32-bit words, so shifting the whole word works on either byte
    // order. The top byte is dropped.
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    // Order does not matter: black and white give 1.05 / 0.05 = 21 either way.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
