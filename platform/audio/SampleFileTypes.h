// The sample files a slot takes, by file-name extension: what the editor's file
// dialog lists, and only what this system's decoder reads (see SoundFile.h).
// Loading itself goes by the contents, so a file with another name (dropped on
// the Sampler panel, or chosen under "All files") still loads if it decodes.
#pragma once

#include <span>
#include <string_view>

namespace audio {

std::span<const std::string_view> sampleFileExtensions();

}  // namespace audio
