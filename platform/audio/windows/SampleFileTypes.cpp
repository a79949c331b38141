#include "platform/audio/SampleFileTypes.h"

#include <array>

namespace audio {

namespace {

// What our PcmDecoder reads.
constexpr std::array<std::string_view, 5> kExtensions = {"wav", "wave", "aif", "aiff", "aifc"};

}  // namespace

std::span<const std::string_view> sampleFileExtensions() { return kExtensions; }

}  // namespace audio
