#include "platform/files/InputFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/files/windows/Missing.h"
#include "platform/os/SystemError.h"
#include "platform/os/WidePath.h"

namespace files {

namespace {

HANDLE native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

OpenResult InputFile::open(const std::string& path) {
    close();
    const std::wstring wide = os::widePath(path);
    if (wide.empty()) return OpenResult::missing;
    // A folder cannot be opened as a file at all: tell it apart before trying.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return OpenResult::notRegularFile;
    // Others may go on writing, renaming or deleting the file while we read it, as
    // they may on Linux. Opening a pipe that is busy fails instead of waiting.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (meansMissing(GetLastError())) return OpenResult::missing;
        errorText = os::lastErrorText();
        return OpenResult::unreadable;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return OpenResult::notRegularFile;
    }
    handle = reinterpret_cast<intptr_t>(file);
    length = static_cast<uint64_t>(size.QuadPart);
    return OpenResult::opened;
}

void InputFile::close() {
    if (handle != kClosed) CloseHandle(native(handle));
    handle = kClosed;
    length = 0;
    errorText.clear();
}

size_t InputFile::readAt(uint64_t offset, void* out, size_t count) {
    size_t done = 0;
    while (done < count && handle != kClosed) {
        // The offset rides in the OVERLAPPED record; the handle is synchronous, so the call waits for the bytes.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const auto asked = static_cast<DWORD>(std::min<size_t>(count - done, DWORD{1} << 30));
        DWORD got = 0;
        if (!ReadFile(native(handle), static_cast<uint8_t*>(out) + done, asked, &got, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF) errorText = os::lastErrorText();
            break;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace files
