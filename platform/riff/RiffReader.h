// Finds the chunks of a RIFF file held in memory. Every chunk is checked to lie
// inside its parent (and so inside the file) before it is handed out, so the
// bytes of a found chunk can be read without further checks.
//
// Chunks are plain values: finding one does not move a cursor, so there is no
// descend/ascend pairing, and the order of chunks inside a form does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace riff {

// A chunk id as its four characters appear in the file, read little-endian.
constexpr uint32_t chunkId(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

struct Chunk {
    uint32_t id = 0;
    size_t begin = 0;  // offset of the first content byte in the file
    size_t size = 0;   // content bytes as declared (without the pad byte)
};

class RiffReader {
public:
    bool openFile(const char* path);
    void openBytes(std::vector<uint8_t> fileBytes);
    void close();
    bool isOpen() const { return open; }

    // The first top-level "RIFF" chunk whose form type is `formType`. Its
    // contents start after the form type.
    bool findForm(uint32_t formType, Chunk& form) const;
    // The first chunk called `id` directly inside `parent`.
    bool findChunk(const Chunk& parent, uint32_t id, Chunk& chunk) const;
    std::span<const uint8_t> contents(const Chunk& chunk) const;

private:
    // Steps through the chunks between `begin` and `end` until `match` accepts one.
    template <typename Match>
    bool scan(size_t begin, size_t end, Chunk& chunk, Match match) const;

    std::vector<uint8_t> bytes;
    bool open = false;
};

}  // namespace riff
