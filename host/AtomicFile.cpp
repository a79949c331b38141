#include "host/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

std::string systemError() { return std::strerror(errno); }

// The path a chain of symbolic links ends at (itself when it is none); false for a loop.
bool followLinks(const std::string& named, std::string& path) {
    path = named;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        std::string target(size_t(link.st_size > 0 ? link.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return true;
        target.resize(size_t(length));
        const size_t slash = path.find_last_of('/');
        path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return false;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::string& named, std::string& error) {
    discard();
    // A symbolic link stays one: its target is what gets replaced.
    std::string path;
    if (!followLinks(named, path)) {
        error = "too many levels of symbolic links";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat existing {};
    const bool exists = stat(path.c_str(), &existing) == 0;
    if (base.empty() || (exists && S_ISDIR(existing.st_mode))) {
        error = "is a folder, not a file name";
        return false;
    }
    if (exists && S_ISCHR(existing.st_mode)) {
        // A device such as /dev/null is written to, never replaced.
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) {
            error = "cannot open: " + systemError();
            return false;
        }
        path_ = path;
        return true;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        error = "is not a regular file (a FIFO, socket or block device); name a file";
        return false;
    }
    std::string pattern = folder + "." + base + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot create: " + systemError();
        return false;
    }
    file_ = fdopen(descriptor, "w+b");
    if (!file_) {
        error = "cannot create: " + systemError();
        ::close(descriptor);
        std::remove(pattern.c_str());
        return false;
    }
    // mkstemp makes the file private; outputs are meant to be read by others too.
    fchmod(descriptor, 0644);
    path_ = path;
    temporary_ = pattern;
    return true;
}

bool AtomicFile::write(const void* data, size_t size, std::string& error) {
    if (!file_) {
        error = "file is not open";
        return false;
    }
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        error = "cannot write: " + systemError();
        return false;
    }
    return true;
}

bool AtomicFile::writeAt(uint64_t offset, const void* data, size_t size, std::string& error) {
    if (!file_) {
        error = "file is not open";
        return false;
    }
    const off_t end = ftello(file_);
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0 || !write(data, size, error) ||
        fseeko(file_, end, SEEK_SET) != 0) {
        if (error.empty()) error = "cannot seek: " + systemError();
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string& error) {
    if (!file_) {
        error = "file is not open";
        return false;
    }
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    std::string reason = written ? std::string() : systemError();
    if (std::fclose(file_) != 0 && written) {
        written = false;
        reason = systemError();
    }
    file_ = nullptr;
    if (!written) {
        error = "cannot write: " + reason;
        discard();
        return false;
    }
    if (temporary_.empty()) return true;  // written in place
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = "cannot replace: " + systemError();
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

bool AtomicFile::save(const std::string& path, const void* data, size_t size, std::string& error) {
    AtomicFile file;
    return file.open(path, error) && file.write(data, size, error) && file.commit(error);
}

}  // namespace host
