/*
 * Works out where output for a name really goes and prepares a stream for it. open() resolves
 * symbolic links, refuses folders and special files, opens a character device directly, and
 * otherwise creates a temporary file beside the target. replace() later renames that temporary
 * over the target in one step, so the old content stays in place until then.
 */
#include "host/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/SystemError.h"

namespace host {

namespace {

// The path a chain of symbolic links ends at (itself when it is none); false for a loop.
bool followLinks(const std::string& named, std::string& path) {
    path = named;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        // A name that does not exist yet ends the walk with success, so a new file, or the absent
        // target of a dangling link, can be created.
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        // Links such as those in /proc report size 0, hence the PATH_MAX fallback.
        std::string target(size_t(link.st_size > 0 ? link.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return true;
        target.resize(size_t(length));
        const size_t slash = path.find_last_of('/');
        // A relative target counts from the link's own folder: "out/latest" pointing to "take.wav"
        // gives "out/take.wav".
        path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return false;
}

}  // namespace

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
            error = "cannot open: " + os::lastErrorText();
            return false;
        }
        path_ = path;
        return true;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        error = "is not a regular file (a FIFO, socket or block device); name a file";
        return false;
    }
    // Kept in the target's folder because rename() cannot cross file systems. mkstemp overwrites
    // the X's in place, so pattern then holds the real name.
    std::string pattern = folder + "." + base + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot create: " + os::lastErrorText();
        return false;
    }
    file_ = fdopen(descriptor, "w+b");
    if (!file_) {
        // The text is taken before close and remove, which can change errno.
        error = "cannot create: " + os::lastErrorText();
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

bool AtomicFile::replace(const std::string& temporary, const std::string& path, std::string& error) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = "cannot replace: " + os::lastErrorText();
    return false;
}

void AtomicFile::remove(const std::string& path) { std::remove(path.c_str()); }

}  // namespace host
