/*
 * Holds the back buffer's pixels and saves them as a PNG through GDI+. The constructor makes the
 * native store that pixel access and writePng share; writePng looks the encoder up on each call.
 */
#include "platform/gui/PixelBuffer.h"

#include <string_view>

#include "platform/gui/windows/GdiplusNative.h"
#include "platform/os/WidePath.h"

namespace gui {
namespace {

// The PNG encoder GDI+ ships, found by its MIME type.
bool pngEncoder(CLSID& found) {
    UINT count = 0, bytes = 0;
    if (gdip::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // The byte size also covers the strings the entries point to, so it exceeds count entries, and
    // store must live while MimeType is read.
    std::vector<unsigned char> store(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(store.data());
    if (gdip::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wstring_view(codecs[i].MimeType) == L"image/png") {
            found = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height) : w(width), h(height), store(std::make_unique<Native>(width, height)) {}

PixelBuffer::~PixelBuffer() = default;

// GDI+ draws straight into our pixels; a drawing context flushes when it ends.
const uint8_t* PixelBuffer::pixels() const { return reinterpret_cast<const uint8_t*>(store->pixels.data()); }

// In bytes: a row of 300 pixels takes 1200.
int PixelBuffer::stride() const { return w * 4; }

bool PixelBuffer::writePng(const std::string& path) const {
    CLSID png;
    if (!store->bitmap || !pngEncoder(png)) return false;
    return gdip::GdipSaveImageToFile(store->bitmap, os::widePath(path).c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace gui
