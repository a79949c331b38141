// An off-screen picture to draw into: 32 bits a pixel, 0x00RRGGBB in the machine's
// byte order, rows top-down. The frame's back buffer is one; the window shows its
// pixels and screenshots write it as PNG. What holds the pixels belongs to the system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace gui {

class PixelBuffer {
public:
    PixelBuffer(int width, int height);
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer();

    int width() const { return w; }
    int height() const { return h; }
    // Everything drawn so far; row y starts stride() bytes after row y - 1.
    const uint8_t* pixels() const;
    int stride() const;
    bool writePng(const std::string& path) const;

    // What the system draws into, for its drawing context.
    struct Native;
    Native& native() const { return *store; }

private:
    int w;
    int h;
    std::unique_ptr<Native> store;
};

}  // namespace gui
