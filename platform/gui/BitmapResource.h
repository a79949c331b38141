// A picture compiled into the program: the PNG bytes and the size they decode to.
// The toolkit loads bitmaps by number from a table of these; the program that
// uses the toolkit supplies the table.
#pragma once

#include <cstddef>

namespace gui {

struct BitmapResource {
    int id;
    int width;
    int height;
    const unsigned char* png;
    std::size_t pngSize;
};

struct BitmapResourceTable {
    const BitmapResource* entries = nullptr;
    int count = 0;

    // The entry with this number, or null when the table has none.
    const BitmapResource* find(int id) const {
        for (int i = 0; i < count; ++i) {
            if (entries[i].id == id) return &entries[i];
        }
        return nullptr;
    }
};

}  // namespace gui
