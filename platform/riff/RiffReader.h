// Finds the chunks of a RIFF file, reading only chunk headers and the bytes
// asked for from its source. Every chunk is checked to lie inside its parent
// (and so inside the file) before it is handed out.
//
// Chunks are plain values: finding one does not move a cursor, so there is no
// descend/ascend pairing, and the order of chunks inside a form does not matter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/ReadSource.h"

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
    uint64_t begin = 0;  // offset of the first content byte in the file
    uint64_t size = 0;   // content bytes as declared (without the pad byte)
};

class RiffReader {
public:
    explicit RiffReader(audio::ReadSource& source) : source(source) {}

    // The first top-level "RIFF" chunk whose form type is `formType`. Its
    // contents start after the form type.
    bool findForm(uint32_t formType, Chunk& form) const;
    // The first chunk called `id` directly inside `parent`.
    bool findChunk(const Chunk& parent, uint32_t id, Chunk& chunk) const;
    // The first `count` bytes of a chunk; false when it holds fewer.
    bool read(const Chunk& chunk, uint8_t* out, size_t count) const;

private:
    bool readAt(uint64_t offset, uint8_t* out, size_t count) const;
    // Steps through the chunks between `begin` and `end` until `match` accepts one.
    template <typename Match>
    bool scan(uint64_t begin, uint64_t end, Chunk& chunk, Match match) const;

    audio::ReadSource& source;
};

}  // namespace riff
