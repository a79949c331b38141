/*
 * Opens the file, checks type and size on the open handle, then reads it in one call, so the file
 * that was checked is the one that is read.
 */
#include "host/ReadFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace host {

bool readFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // The size is checked before the buffer is allocated.
    if (uint64_t(info.st_size) > limit) {
        error = "too large (" + std::to_string(info.st_size) + " bytes, at most " +
                std::to_string(limit) + ")";
        return false;
    }
    out.resize(size_t(info.st_size));
    // An empty file succeeds with an empty vector. A short read without a stream error means the
    // file lost bytes after its size was taken; out then already has the full size and must not be
    // used.
    if (!out.empty() && std::fread(out.data(), 1, out.size(), file.get()) != out.size()) {
        error = std::string("cannot read: ") + (std::ferror(file.get()) ? std::strerror(errno) : "file shrank");
        return false;
    }
    return true;
}

}  // namespace host
