// What is at a UTF-8 path, asked without opening it.
#pragma once

#include <string>

namespace files {

// True when the path names anything at all: a file, a folder, a device.
bool exists(const std::string& utf8Path);

}  // namespace files
