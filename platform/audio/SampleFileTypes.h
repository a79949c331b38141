// The sample files a slot takes, by file-name extension: what the editor's file
// dialog lists. Loading itself goes by the contents, so a file with another name
// (dropped on the Sampler panel, or chosen under "All files") still loads if it
// decodes.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace audio {

inline constexpr std::array<std::string_view, 14> kSampleFileExtensions = {
    "wav", "wave", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "caf", "w64", "rf64", "au", "mp3"};

// True when `path` ends in one of the extensions, in any letter case.
inline bool isSampleFileName(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
    const std::string_view extension = path.substr(dot + 1);
    return std::any_of(kSampleFileExtensions.begin(), kSampleFileExtensions.end(), [&](std::string_view known) {
        return known.size() == extension.size() &&
               std::equal(known.begin(), known.end(), extension.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

}  // namespace audio
