// What the toolkit's pictures are on Windows: GDI+ bitmaps over pixels we own, so
// that the window, the tests and the PNG writer read the same memory GDI+ draws into.
#pragma once

#include <windows.h>
// GDI+ wants the Windows headers first, with the COM ones that lean builds leave out.
#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/PixelBuffer.h"

namespace gui {

namespace gdip = Gdiplus::DllExports;

// GDI+ is started with the first object that needs it and shut down with the last,
// so that a host unloading the plug-in leaves no GDI+ thread behind.
class GdiplusSession {
public:
    GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    ~GdiplusSession();
};

// Width x height 32-bit pixels in format, rows top-down without padding, and a GDI+
// bitmap drawing into them. Starts all zero (black, or transparent with alpha).
struct OwnedBitmap {
    OwnedBitmap(int width, int height, Gdiplus::PixelFormat format);
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    ~OwnedBitmap();

    GdiplusSession session;  // first in, last out
    int width;
    int height;
    std::vector<uint32_t> pixels;
    Gdiplus::GpBitmap* bitmap = nullptr;
};

// The back buffer has no alpha: PNGs and the window get plain RGB.
struct PixelBuffer::Native : OwnedBitmap {
    Native(int width, int height) : OwnedBitmap(width, height, PixelFormat32bppRGB) {}
};

// Decoded pictures keep their alpha, premultiplied: GDI+ blends those fastest.
struct CBitmap::Native : OwnedBitmap {
    Native(int width, int height) : OwnedBitmap(width, height, PixelFormat32bppPARGB) {}
};

}  // namespace gui
