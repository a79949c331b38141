/*
 * Turns PNG bytes from a resource table into premultiplied 32-bit pixels that GDI+ can draw from.
 * The constructor looks the id up; decode then wraps the bytes in a memory stream, lets GDI+ read
 * them and has it convert the result into a picture that owns its pixels. When a step fails the
 * object has no picture, and width and height are set only after success.
 */
#include "platform/gui/CBitmap.h"

#include <cstring>

#include "platform/gui/windows/GdiplusNative.h"

namespace gui {
namespace {

// The PNG bytes as a stream GDI+ can read; null when memory ran out.
IStream* streamOf(const unsigned char* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last release; when the call fails
    // it is still ours to free.
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

// Decodes the PNG into a picture of its own pixels; null when the bytes are no picture.
std::unique_ptr<CBitmap::Native> decode(const unsigned char* bytes, std::size_t size) {
    // The returned picture holds a session of its own, so GDI+ stays up for it after this one
    // ends.
    const GdiplusSession session;
    IStream* stream = streamOf(bytes, size);
    if (!stream) return nullptr;
    Gdiplus::GpBitmap* source = nullptr;
    std::unique_ptr<CBitmap::Native> picture;
    if (gdip::GdipCreateBitmapFromStream(stream, &source) == Gdiplus::Ok) {
        UINT width = 0, height = 0;
        gdip::GdipGetImageWidth(source, &width);
        gdip::GdipGetImageHeight(source, &height);
        auto decoded = std::make_unique<CBitmap::Native>(static_cast<int>(width), static_cast<int>(height));
        // GDI+ converts straight into our pixels.
        Gdiplus::BitmapData into{};
        into.Width = width;
        into.Height = height;
        into.Stride = static_cast<INT>(width * 4);
        into.PixelFormat = PixelFormat32bppPARGB;
        into.Scan0 = decoded->pixels.data();
        const Gdiplus::GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
        if (decoded->bitmap &&
            gdip::GdipBitmapLockBits(source, &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                     PixelFormat32bppPARGB, &into) == Gdiplus::Ok) {
            gdip::GdipBitmapUnlockBits(source, &into);
            picture = std::move(decoded);
        }
        // GDI+ may read from the stream as long as the source lives, so the source goes first.
        gdip::GdipDisposeImage(source);
    }
    stream->Release();
    return picture;
}

}  // namespace

CBitmap::CBitmap(const BitmapResourceTable& table, int id) : id(id) {
    const BitmapResource* resource = table.find(id);
    if (!resource || !resource->png || resource->pngSize == 0) return;
    decoded = decode(resource->png, resource->pngSize);
    if (!decoded) return;
    width = decoded->width;
    height = decoded->height;
}

CBitmap::~CBitmap() = default;

}  // namespace gui
