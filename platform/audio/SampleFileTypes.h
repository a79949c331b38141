// The sample files a slot takes, by file-name extension: what the editor's file
// dialog lists. Loading itself goes by the contents, so a file with another name
// (dropped on the Sampler panel, or chosen under "All files") still loads if it
// decodes.
#pragma once

#include <array>
#include <string_view>

namespace audio {

inline constexpr std::array<std::string_view, 14> kSampleFileExtensions = {
    "wav", "wave", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "caf", "w64", "rf64", "au", "mp3"};

}  // namespace audio
