/*
 * Prepares output on Windows so that an existing file stays untouched until its replacement is
 * ready. open() refuses folders and pipes, opens character devices directly, and otherwise creates
 * a randomly named temporary in the target's folder. replace() moves that temporary over the
 * target. Paths are converted by os::widePath for each system call.
 */
#include "host/AtomicFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <random>

#include "platform/os/SystemError.h"
#include "platform/os/WidePath.h"

namespace host {

namespace {

// A new, empty file under a name nobody has: the folder, a dot, the base name and a
// random suffix. Null when none could be made.
std::FILE* createTemporary(const std::string& folder, const std::string& base, std::string& name) {
    std::random_device entropy;
    // Only a name collision is worth another try; a different failure, such as a denied folder,
    // ends the search at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(entropy()));
        name = folder + "." + base + suffix;
        // CREATE_NEW makes the existence check and the creation one step, and share mode 0 keeps
        // others from opening the file while it is written.
        HANDLE handle = CreateFileW(os::widePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        // From here the descriptor owns the handle: a later failure calls _close, while a failure
        // of this call itself still needs CloseHandle.
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(handle);
            DeleteFileW(os::widePath(name).c_str());
            return nullptr;
        }
        std::FILE* file = _fdopen(descriptor, "w+b");
        if (!file) {
            _close(descriptor);
            DeleteFileW(os::widePath(name).c_str());
        }
        return file;
    }
    // Leaves a fitting error code for the caller, which builds its message after the null return.
    SetLastError(ERROR_FILE_EXISTS);
    return nullptr;
}

}  // namespace

bool AtomicFile::open(const std::string& path, std::string& error) {
    discard();
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::wstring wide = os::widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A path ending in a separator has an empty base: "out\" splits into folder "out\" and no
    // name.
    if (base.empty() || (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        error = "is a folder, not a file name";
        return false;
    }
    if (exists) {
        // A device such as NUL is written to, never replaced; a pipe is refused.
        HANDLE probe = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Access 0 lets the probe ask for the type without reading or writing. If even that fails,
        // the target is treated as a disk file and the later steps report any real problem.
        const DWORD type = probe == INVALID_HANDLE_VALUE ? FILE_TYPE_DISK : GetFileType(probe);
        if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
        if (type == FILE_TYPE_CHAR) {
            file_ = _wfopen(wide.c_str(), L"wb");
            if (!file_) {
                error = "cannot open: " + os::lastErrorText();
                return false;
            }
            // No temporary_ is recorded, since a device has nothing to rename.
            path_ = path;
            return true;
        }
        if (type != FILE_TYPE_DISK) {
            error = "is not a regular file (a pipe or a device); name a file";
            return false;
        }
    }
    std::string temporary;
    file_ = createTemporary(folder, base, temporary);
    if (!file_) {
        error = "cannot create: " + os::lastErrorText();
        return false;
    }
    path_ = path;
    temporary_ = temporary;
    return true;
}

bool AtomicFile::replace(const std::string& temporary, const std::string& path, std::string& error) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails; open() puts the temporary
    // beside its target, so none is needed.
    if (MoveFileExW(os::widePath(temporary).c_str(), os::widePath(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = "cannot replace: " + os::lastErrorText();
    return false;
}

void AtomicFile::remove(const std::string& path) { DeleteFileW(os::widePath(path).c_str()); }

}  // namespace host
