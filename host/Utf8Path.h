// A filesystem path from one of our UTF-8 strings. Built from the string itself, a
// path would read it in the system's narrow encoding, which on Windows is a code
// page that cannot hold every file name.
#pragma once

#include <filesystem>
#include <string>

namespace host {

inline std::filesystem::path utf8Path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace host
