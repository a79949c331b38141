/*
 * Serves bytes from memory or a file through one position, which seek sets and read moves on. Both
 * kinds share the bounds checks and the read budget; they differ only in how the bytes are copied.
 */
#include "platform/audio/ReadSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace audio {

ReadSource::~ReadSource() { close(); }

bool ReadSource::openFile(const std::string& path) {
    close();
    if (file.open(path) != files::OpenResult::opened) return false;
    size = file.size();
    return true;
}

void ReadSource::openBytes(std::span<const uint8_t> bytes) {
    close();
    memory = bytes.data();
    size = bytes.size();
}

void ReadSource::close() {
    file.close();
    memory = nullptr;
    // The budget starts afresh here, and so with each opening, but not with a seek.
    size = position = bytesServed = reads = 0;
}

int64_t ReadSource::seek(int64_t offset, int whence) {
    const auto base = static_cast<int64_t>(whence == SEEK_CUR ? position : whence == SEEK_END ? size : 0);
    // Offsets come from file headers: keep the sum from overflowing.
    if (offset > static_cast<int64_t>(size) || offset < -static_cast<int64_t>(size)) return -1;
    const int64_t target = base + offset;
    // A target equal to the size is accepted; a read from there answers 0.
    if (target < 0 || static_cast<uint64_t>(target) > size) return -1;
    position = static_cast<uint64_t>(target);
    return target;
}

size_t ReadSource::read(void* out, size_t count) {
    if (reads >= kMaxReads || position >= size) return 0;
    ++reads;
    // The last term cannot wrap, since bytesServed never grows past the limit. Once it is spent,
    // count becomes 0.
    count = static_cast<size_t>(std::min<uint64_t>({count, size - position, kMaxReadBytes - bytesServed}));
    size_t done = count;
    if (memory)
        std::memcpy(out, memory + position, count);
    else
        done = file.readAt(position, out, count);
    position += done;
    bytesServed += done;
    return done;
}

}  // namespace audio
