// A picture loaded by number from the table of pictures compiled into the program.
// A number the table lacks, or bytes that do not decode, give an empty 0 x 0 bitmap.
#pragma once

#include <memory>

#include "platform/gui/BitmapResource.h"
#include "platform/gui/Geometry.h"

namespace gui {

class CBitmap {
public:
    CBitmap(const BitmapResourceTable& table, int id);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap();

    int getResourceId() const { return id; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isLoaded() const { return decoded != nullptr; }

    // The decoded pixels in the system's own form; null for an empty bitmap.
    struct Native;
    const Native* native() const { return decoded.get(); }

private:
    int id;
    int width = 0;
    int height = 0;
    std::unique_ptr<Native> decoded;
};

}  // namespace gui
