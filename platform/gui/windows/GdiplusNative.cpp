/*
 * Counts the live sessions under one lock, so that the first starts GDI+ and the last shuts it
 * down, and wraps a pixel array in a GDI+ bitmap that draws into it.
 */
#include "platform/gui/windows/GdiplusNative.h"

#include <mutex>

namespace gui {
namespace {

std::mutex sessionLock;
int sessions = 0;
ULONG_PTR sessionToken = 0;

}  // namespace

GdiplusSession::GdiplusSession() {
    const std::lock_guard<std::mutex> hold(sessionLock);
    if (sessions++ > 0) return;
    Gdiplus::GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    Gdiplus::GdiplusStartup(&sessionToken, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
    const std::lock_guard<std::mutex> hold(sessionLock);
    if (--sessions == 0) Gdiplus::GdiplusShutdown(sessionToken);
}

OwnedBitmap::OwnedBitmap(int width, int height, Gdiplus::PixelFormat format)
    : width(width), height(height), pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    if (width > 0 && height > 0)
        gdip::GdipCreateBitmapFromScan0(width, height, width * 4, format, reinterpret_cast<BYTE*>(pixels.data()),
                                        &bitmap);
}

// This body runs before the members are destroyed, so the bitmap goes while its pixels and session
// still exist.
OwnedBitmap::~OwnedBitmap() {
    if (bitmap) gdip::GdipDisposeImage(bitmap);
}

}  // namespace gui
