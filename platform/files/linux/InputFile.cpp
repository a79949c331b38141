/*
 * Opens the path first and judges it afterwards through the descriptor, so the check and the later
 * reads concern the same file even if the path is renamed in between. The size is taken once, at
 * open. Reads go through pread and leave no file position behind.
 */
#include "platform/files/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/SystemError.h"

namespace files {

OpenResult InputFile::open(const std::string& path) {
    close();
    if (path.empty()) return OpenResult::missing;
    // Non-blocking so that a FIFO cannot stall the open; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path before the last is not a folder.
        if (errno == ENOENT || errno == ENOTDIR) return OpenResult::missing;
        errorText = os::lastErrorText();
        return OpenResult::unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return OpenResult::notRegularFile;
    }
    handle = fd;
    length = static_cast<uint64_t>(info.st_size);
    return OpenResult::opened;
}

void InputFile::close() {
    if (handle != kClosed) ::close(static_cast<int>(handle));
    handle = kClosed;
    length = 0;
    errorText.clear();
}

size_t InputFile::readAt(uint64_t offset, void* out, size_t count) {
    size_t done = 0;
    while (done < count && handle != kClosed) {
        const ssize_t got = ::pread(static_cast<int>(handle), static_cast<uint8_t*>(out) + done, count - done,
                                    static_cast<off_t>(offset + done));
        // An interrupted read is simply repeated. A short one goes round again: if 60 of 100 bytes
        // came, the next call asks for 40 at offset + 60.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) errorText = os::lastErrorText();
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace files
