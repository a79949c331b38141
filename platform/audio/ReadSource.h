// The bytes a decoder reads: a buffer in memory, or a file we opened ourselves
// and checked to be a plain file (paths come from stored state and dropped
// files, so a directory, a device or a pipe is refused before a byte is read).
//
// A source serves at most kMaxReadBytes in at most kMaxReads reads, however
// large the file: a decoder that wanders through a huge or hostile file runs
// out of bytes and stops, instead of reading it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/files/InputFile.h"

namespace audio {

class ReadSource {
public:
    static constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;
    static constexpr uint64_t kMaxReads = uint64_t{1} << 20;

    ReadSource() = default;
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;
    ~ReadSource();

    // False when the UTF-8 path cannot be opened or is not a regular file.
    bool openFile(const std::string& path);
    // The bytes must outlive the source.
    void openBytes(std::span<const uint8_t> bytes);
    void close();

    uint64_t length() const { return size; }
    uint64_t tell() const { return position; }
    // Moves to `offset` from the start, the current position or the end (SEEK_SET,
    // SEEK_CUR, SEEK_END); a position outside the source is refused with -1.
    int64_t seek(int64_t offset, int whence);
    // Answers the bytes copied: fewer than asked at the end or once the budget is spent.
    size_t read(void* out, size_t count);

private:
    const uint8_t* memory = nullptr;
    files::InputFile file;
    uint64_t size = 0;
    uint64_t position = 0;
    uint64_t bytesServed = 0;
    uint64_t reads = 0;
};

}  // namespace audio
