#include "sound/SamplePath.h"

std::string_view sampleBaseName(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string fallbackSamplePath(std::string_view storedPath, std::string_view directory) {
    const std::string_view base = sampleBaseName(storedPath);
    // Hosts differ in whether the directory ends with a separator.
    while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\'))
        directory.remove_suffix(1);
    if (base.empty() || directory.empty()) return {};
    std::string path(directory);
    path += "/sound/";
    path += base;
    return path;
}
