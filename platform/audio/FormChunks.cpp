/*
 * Walks the chunks by keeping only the offset of the next header. Both methods seek before they
 * read, so a caller may read a chunk's contents, or skip them, between two steps.
 */
#include "platform/audio/FormChunks.h"

#include <algorithm>
#include <cstdio>

#include "platform/BigEndian.h"
#include "platform/LittleEndian.h"

namespace audio {

namespace {

constexpr uint64_t kChunkHeaderBytes = 8;

}  // namespace

bool FormChunks::next(FormChunk& chunk) {
    const uint64_t length = source.length();
    // The first test keeps the subtraction from wrapping.
    if (at > length || length - at < kChunkHeaderBytes) return false;
    uint8_t header[kChunkHeaderBytes];
    if (source.seek(static_cast<int64_t>(at), SEEK_SET) < 0 || source.read(header, sizeof header) != sizeof header)
        return false;
    const uint64_t declared = bigEndian ? bigEndian::readU32(header + 4) : littleEndian::readU32(header + 4);
    chunk.id = littleEndian::readU32(header);
    chunk.begin = at + kChunkHeaderBytes;
    chunk.present = std::min(declared, length - chunk.begin);
    // Odd sizes are followed by a pad byte.
    at = chunk.begin + declared + (declared & 1);
    return true;
}

bool FormChunks::read(const FormChunk& chunk, uint8_t* out, uint64_t count) {
    return count <= chunk.present && source.seek(static_cast<int64_t>(chunk.begin), SEEK_SET) >= 0 &&
           source.read(out, count) == count;
}

}  // namespace audio
