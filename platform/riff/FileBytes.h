// Reads a whole regular file into memory. Paths come from stored state and
// dropped files, so anything that is not a plain file (a directory, a device,
// a pipe) is refused before a byte is read, and so is a file above the cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace riff {

constexpr size_t kMaxFileBytes = size_t{256} << 20;

// False (and `bytes` empty) when the path cannot be opened, is not a regular
// file, is larger than `maxBytes` or cannot be read completely.
bool readRegularFile(const char* path, std::vector<uint8_t>& bytes,
                     size_t maxBytes = kMaxFileBytes);

}  // namespace riff
