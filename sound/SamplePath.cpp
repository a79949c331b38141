#include "sound/SamplePath.h"

#include "platform/BaseName.h"

std::string fallbackSamplePath(std::string_view storedPath, std::string_view directory) {
    const std::string_view base = baseName(storedPath);
    // Hosts differ in whether the directory ends with a separator.
    while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\'))
        directory.remove_suffix(1);
    if (base.empty() || directory.empty()) return {};
    std::string path(directory);
    path += "/sound/";
    path += base;
    return path;
}
