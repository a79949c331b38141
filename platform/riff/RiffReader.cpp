#include "platform/riff/RiffReader.h"

#include <utility>

#include "platform/riff/FileBytes.h"
#include "platform/LittleEndian.h"

namespace riff {

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kFormTypeBytes = 4;

}  // namespace

bool RiffReader::openFile(const char* path) {
    close();
    open = readRegularFile(path, bytes);
    return open;
}

void RiffReader::openBytes(std::vector<uint8_t> fileBytes) {
    bytes = std::move(fileBytes);
    open = true;
}

void RiffReader::close() {
    bytes = {};
    open = false;
}

template <typename Match>
bool RiffReader::scan(size_t begin, size_t end, Chunk& chunk, Match match) const {
    size_t at = begin;
    while (end - at >= kHeaderBytes) {
        const uint8_t* header = bytes.data() + at;
        const size_t size = littleEndian::readU32(header + 4);
        const size_t contentBegin = at + kHeaderBytes;
        // A chunk that claims more than its parent holds makes the rest unreadable.
        if (size > end - contentBegin) return false;
        chunk = {littleEndian::readU32(header), contentBegin, size};
        if (match(chunk)) return true;
        // Odd-sized chunks are followed by one pad byte; the last one may lack it.
        const size_t next = contentBegin + size + (size & 1);
        if (next >= end) return false;
        at = next;
    }
    return false;
}

bool RiffReader::findForm(uint32_t formType, Chunk& form) const {
    if (!open) return false;
    const bool found = scan(0, bytes.size(), form, [&](const Chunk& c) {
        return c.id == chunkId("RIFF") && c.size >= kFormTypeBytes &&
               littleEndian::readU32(bytes.data() + c.begin) == formType;
    });
    if (!found) return false;
    form.begin += kFormTypeBytes;
    form.size -= kFormTypeBytes;
    return true;
}

bool RiffReader::findChunk(const Chunk& parent, uint32_t id, Chunk& chunk) const {
    if (!open || parent.begin > bytes.size() || parent.size > bytes.size() - parent.begin)
        return false;
    return scan(parent.begin, parent.begin + parent.size, chunk,
                [id](const Chunk& c) { return c.id == id; });
}

std::span<const uint8_t> RiffReader::contents(const Chunk& chunk) const {
    if (!open || chunk.begin > bytes.size() || chunk.size > bytes.size() - chunk.begin)
        return {};
    return {bytes.data() + chunk.begin, chunk.size};
}

}  // namespace riff
