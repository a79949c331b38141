/*
 * Writes through a C stream and, on commit, closes it and lets replace move the temporary file
 * over the final path. Two members carry the state: a null file_ means nothing is open, and an
 * empty temporary_ means there is no file to rename or remove. The destructor calls discard, which
 * does nothing once a commit has succeeded.
 */
#include "host/AtomicFile.h"

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// What the C library's stream calls left in errno, on every system.
std::string systemError() { return std::strerror(errno); }

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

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
    // The current position is saved and restored, so that later calls to write go on after the
    // data already there.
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
    // The reason is taken before fclose, which may change errno.
    std::string reason = written ? std::string() : systemError();
    if (std::fclose(file_) != 0 && written) {
        written = false;
        reason = systemError();
    }
    // fclose releases the stream even when it fails, so the handle is cleared to keep discard from
    // closing it twice.
    file_ = nullptr;
    if (!written) {
        error = "cannot write: " + reason;
        discard();
        return false;
    }
    if (temporary_.empty()) return true;  // written in place
    if (!replace(temporary_, path_, error)) {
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
        remove(temporary_);
        temporary_.clear();
    }
}

bool AtomicFile::save(const std::string& path, const void* data, size_t size, std::string& error) {
    AtomicFile file;
    return file.open(path, error) && file.write(data, size, error) && file.commit(error);
}

}  // namespace host
