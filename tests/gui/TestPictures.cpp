/*
 * Draws test pictures with cairo, packs them as the PNG resource table that toolkit code reads,
 * and reads single pixels back for checking. The PNG bytes are collected in memory through a
 * stream callback, without a temporary file. PictureTable owns the bytes, while the table it hands
 * out only points into it, so the PictureTable must outlive that table.
 */
#include "TestPictures.h"

#include <cstring>

namespace guitest {
namespace {

// Appends, because cairo may deliver one PNG in several pieces.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<unsigned char> bandsPng(const std::vector<gui::CColor>& bands, int bandWidth, int height) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, bandWidth * static_cast<int>(bands.size()), height);
    cairo_t* cr = cairo_create(surface);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        cairo_set_source_rgb(cr, bands[i].red / 255.0, bands[i].green / 255.0, bands[i].blue / 255.0);
        // Bands stand side by side: with bandWidth 10, band 2 covers x from 20 up to 30.
        cairo_rectangle(cr, bandWidth * static_cast<double>(i), 0, bandWidth, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

void PictureTable::add(int id, std::vector<unsigned char> png, int width, int height) {
    bytes.push_back(std::move(png));
    entries.push_back({id, width, height, nullptr, 0});
}

// Fetch the table after the last add, which can move the entries it points to.
gui::BitmapResourceTable PictureTable::table() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].png = bytes[i].data();
        entries[i].pngSize = bytes[i].size();
    }
    return {entries.data(), static_cast<int>(entries.size())};
}

namespace {

// A pixel is a native-endian 32-bit word: 0x00FF8000 gives red 255, green 128, blue 0. The top
// byte is ignored.
gui::CColor pixelOfRow(const unsigned char* row, int x) {
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
}

}  // namespace

gui::CColor pixel(cairo_surface_t* surface, int x, int y) {
    // Pending drawing must reach memory before the bytes are read directly.
    cairo_surface_flush(surface);
    return pixelOfRow(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface), x);
}

gui::CColor pixel(gui::CFrame& frame, int x, int y) {
    const gui::PixelBuffer& back = frame.getBackBuffer();
    return pixelOfRow(back.pixels() + y * back.stride(), x);
}

}  // namespace guitest
