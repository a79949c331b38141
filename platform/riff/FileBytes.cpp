/*
 * Opens a path, checks what was opened, then reads as many bytes as fstat reported. The descriptor
 * wrapper closes the file on every return, early ones included.
 */
#include "platform/riff/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace riff {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }

private:
    int fd;
};

}  // namespace

bool readRegularFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    if (path == nullptr || path[0] == '\0') return false;
    // Non-blocking so that a FIFO cannot stall the open; it is refused below anyway.
    FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return false;
    struct stat info {};
    // Testing the open descriptor, not the path, means the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) return false;

    const auto size = static_cast<size_t>(info.st_size);
    bytes.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, size - done);
        // A signal can interrupt read before data arrives, so that case is retried; end of file or
        // another error ends the loop.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    // A file that shrank after fstat ends up here.
    if (done != size) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace riff
