/*
 * Reads a whole disk file into memory, up to a limit set by the caller. The type and size are
 * checked on the open handle, then the buffer is sized once and filled piece by piece.
 */
#include "host/ReadFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/os/SystemError.h"
#include "platform/os/WidePath.h"

namespace host {

bool readFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
    // A folder cannot be opened this way (that takes backup semantics), and a pipe
    // or a device is refused below before a byte is read.
    HANDLE file = CreateFileW(os::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open: " + os::lastErrorText();
        return false;
    }
    struct Closer {
        HANDLE file;
        ~Closer() { CloseHandle(file); }
    } closer{file};
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        error = "not a regular file";
        return false;
    }
    // Comparing in 64 bits before the cast below means a size that passes also fits size_t.
    if (uint64_t(size.QuadPart) > limit) {
        error = "too large (" + std::to_string(size.QuadPart) + " bytes, at most " + std::to_string(limit) + ")";
        return false;
    }
    out.resize(size_t(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        // ReadFile takes a 32-bit count, so requests are capped at 1 GiB: a file of 2.5 GiB needs
        // at least three calls.
        const DWORD ask = DWORD(std::min<size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file, out.data() + done, ask, &got, nullptr)) {
            error = "cannot read: " + os::lastErrorText();
            return false;
        }
        // Success with zero bytes means end of file, which would otherwise loop forever.
        if (got == 0) {
            error = "cannot read: file shrank";
            return false;
        }
        done += got;
    }
    return true;
}

}  // namespace host
