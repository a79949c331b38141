/*
 * Gives the extensions in lower case without a dot; the span views a constant array that lasts as
 * long as the program.
 */
#include "platform/audio/SampleFileTypes.h"

#include <array>

namespace audio {

namespace {

// What libsndfile reads.
constexpr std::array<std::string_view, 14> kExtensions = {
    "wav", "wave", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "caf", "w64", "rf64", "au", "mp3"};

}  // namespace

std::span<const std::string_view> sampleFileExtensions() { return kExtensions; }

}  // namespace audio
