/*
 * Takes any attributes at all as proof of existence; an empty wide path counts as absent.
 */
#include "platform/files/FileStatus.h"

#include <windows.h>

#include "platform/os/WidePath.h"

namespace files {

bool exists(const std::string& path) {
    const std::wstring wide = os::widePath(path);
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace files
