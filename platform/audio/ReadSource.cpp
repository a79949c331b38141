#include "platform/audio/ReadSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {

ReadSource::~ReadSource() { close(); }

bool ReadSource::openFile(const char* path) {
    close();
    if (path == nullptr || path[0] == '\0') return false;
    // Non-blocking so that a FIFO cannot stall the open; it is refused below anyway.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return false;
    }
    descriptor = fd;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

void ReadSource::openBytes(std::span<const uint8_t> bytes) {
    close();
    memory = bytes.data();
    size = bytes.size();
}

void ReadSource::close() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
    memory = nullptr;
    size = position = bytesServed = reads = 0;
}

int64_t ReadSource::seek(int64_t offset, int whence) {
    const auto base = static_cast<int64_t>(whence == SEEK_CUR ? position : whence == SEEK_END ? size : 0);
    // Offsets come from file headers: keep the sum from overflowing.
    if (offset > static_cast<int64_t>(size) || offset < -static_cast<int64_t>(size)) return -1;
    const int64_t target = base + offset;
    if (target < 0 || static_cast<uint64_t>(target) > size) return -1;
    position = static_cast<uint64_t>(target);
    return target;
}

size_t ReadSource::read(void* out, size_t count) {
    if (reads >= kMaxReads || position >= size) return 0;
    ++reads;
    count = static_cast<size_t>(std::min<uint64_t>({count, size - position, kMaxReadBytes - bytesServed}));
    size_t done = 0;
    if (memory) {
        std::memcpy(out, memory + position, count);
        done = count;
    } else {
        while (done < count) {
            const ssize_t got = ::pread(descriptor, static_cast<uint8_t*>(out) + done, count - done,
                                        static_cast<off_t>(position + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
    }
    position += done;
    bytesServed += done;
    return done;
}

}  // namespace audio
