/*
 * Asks access for F_OK, so a dangling symbolic link counts as absent.
 */
#include "platform/files/FileStatus.h"

#include <unistd.h>

namespace files {

bool exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

}  // namespace files
