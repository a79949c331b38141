/*
 * Walks RIFF chunk headers by absolute offset. findForm scans the top level and findChunk the
 * inside of a chunk found earlier; both use scan with their own range and match test. scan writes
 * each header it visits into the output chunk, so that chunk means something only after a true
 * result.
 */
#include "platform/riff/RiffReader.h"

#include <cstdio>

#include "platform/LittleEndian.h"

namespace riff {

namespace {

constexpr uint64_t kHeaderBytes = 8;
constexpr uint64_t kFormTypeBytes = 4;

}  // namespace

bool RiffReader::readAt(uint64_t offset, uint8_t* out, size_t count) const {
    return source.seek(static_cast<int64_t>(offset), SEEK_SET) == static_cast<int64_t>(offset) &&
           source.read(out, count) == count;
}

bool RiffReader::read(const Chunk& chunk, uint8_t* out, size_t count) const {
    return count <= chunk.size && readAt(chunk.begin, out, count);
}

template <typename Match>
bool RiffReader::scan(uint64_t begin, uint64_t end, Chunk& chunk, Match match) const {
    uint64_t at = begin;
    // at stays at or below end, so the unsigned subtraction cannot wrap.
    while (end - at >= kHeaderBytes) {
        uint8_t header[kHeaderBytes];
        if (!readAt(at, header, sizeof header)) return false;
        const uint64_t size = littleEndian::readU32(header + 4);
        const uint64_t contentBegin = at + kHeaderBytes;
        // A chunk that claims more than its parent holds makes the rest unreadable.
        if (size > end - contentBegin) return false;
        chunk = {littleEndian::readU32(header), contentBegin, size};
        if (match(chunk)) return true;
        // Odd-sized chunks are followed by one pad byte; the last one may lack it.
        const uint64_t next = contentBegin + size + (size & 1);
        // Content at 20 with size 5 gives next = 26, pad byte included. If the parent ends at 25,
        // this test stops the walk before end - at could wrap.
        if (next >= end) return false;
        at = next;
    }
    return false;
}

bool RiffReader::findForm(uint32_t formType, Chunk& form) const {
    const bool found = scan(0, source.length(), form, [&](const Chunk& c) {
        uint8_t type[kFormTypeBytes];
        return c.id == chunkId("RIFF") && read(c, type, sizeof type) && littleEndian::readU32(type) == formType;
    });
    if (!found) return false;
    // The match has already read these four bytes, so size cannot drop below zero. Content at 8
    // with size 100 becomes begin 12, size 96.
    form.begin += kFormTypeBytes;
    form.size -= kFormTypeBytes;
    return true;
}

bool RiffReader::findChunk(const Chunk& parent, uint32_t id, Chunk& chunk) const {
    // Comparing by subtraction keeps a huge parent.size from overflowing the sum.
    if (parent.begin > source.length() || parent.size > source.length() - parent.begin) return false;
    return scan(parent.begin, parent.begin + parent.size, chunk, [id](const Chunk& c) { return c.id == id; });
}

}  // namespace riff
