// The file name of a path. Stored states may carry Windows paths from another
// machine, so '\' separates as well as '/'.
#pragma once

#include <string_view>

inline std::string_view baseName(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}
