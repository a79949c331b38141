// A file opened for reading by its UTF-8 path: only a regular file is taken, and
// opening never waits on whatever else the path may name (a FIFO, a device, a
// pipe), so a sample path from stored state or a dropped file cannot stall or
// feed the reader. Reads are positioned, so one open file serves any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

enum class OpenResult {
    opened,
    missing,         // nothing at the path, or a path (a folder, a drive, a network share) that is gone
    notRegularFile,  // a folder, a device, a pipe
    unreadable,      // there, but the system refuses it: error() tells why
};

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    OpenResult open(const std::string& utf8Path);
    void close();
    bool isOpen() const { return handle != kClosed; }
    uint64_t size() const { return length; }

    // Up to `count` bytes from `offset`: fewer at the end of the file, and after a
    // read error, which error() then tells.
    size_t readAt(uint64_t offset, void* out, size_t count);
    // The system's words for the last failure; "" when there was none.
    const std::string& error() const { return errorText; }

private:
    static constexpr intptr_t kClosed = -1;  // neither a descriptor nor a handle

    intptr_t handle = kClosed;  // a descriptor on Linux, a HANDLE on Windows
    uint64_t length = 0;
    std::string errorText;
};

}  // namespace files
