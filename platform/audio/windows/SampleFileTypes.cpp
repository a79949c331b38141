#include "platform/audio/SampleFileTypes.h"

#include <array>

namespace audio {

namespace {

// What our PcmDecoder reads, and what Windows 10 and later decode through Media
// Foundation. Ogg is left out: Windows reads it only with an extension installed
// (a dropped Ogg file still loads where it does).
constexpr std::array<std::string_view, 7> kExtensions = {"wav", "wave", "aif", "aiff", "aifc", "flac", "mp3"};

}  // namespace

std::span<const std::string_view> sampleFileExtensions() { return kExtensions; }

}  // namespace audio
