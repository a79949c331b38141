/*
 * Reads a whole regular file into memory, up to a limit set by the caller. Type and size are taken
 * from the open descriptor, so they describe the very file that is read even if the path is
 * replaced meanwhile.
 */
#include "host/ReadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

bool readFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
    // Opened without blocking: a FIFO or a device named by mistake would otherwise
    // hold the caller in open() until someone writes to it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on each return below.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // Tested before the buffer grows, so an oversized file costs no memory.
    if (uint64_t(info.st_size) > limit) {
        error = "too large (" + std::to_string(info.st_size) + " bytes, at most " +
                std::to_string(limit) + ")";
        return false;
    }
    out.resize(size_t(info.st_size));
    size_t done = 0;
    // read may deliver less than asked, so it repeats until the buffer is full; an empty file
    // skips the loop and succeeds.
    while (done < out.size()) {
        const ssize_t got = ::read(descriptor, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = std::string("cannot read: ") + (got < 0 ? std::strerror(errno) : "file shrank");
            return false;
        }
        done += size_t(got);
    }
    return true;
}

}  // namespace host
