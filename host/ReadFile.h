// Reads a whole input file into memory, refusing anything larger than a limit
// so that a wrong path (a device, a huge file) cannot exhaust memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

bool readFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error);

}  // namespace host
