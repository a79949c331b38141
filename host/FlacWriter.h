// The FLAC side of AudioWriter, made by the system's side of the host library:
// Linux encodes through libsndfile; the Windows build has no FLAC encoder.
#pragma once

#include <memory>
#include <string>

#include "host/AudioWriter.h"

namespace host {

// bits: 16 or 24. Null, with `error` set, when the file cannot be made.
std::unique_ptr<AudioWriter> createFlacWriter(const std::string& path, int channels, int sampleRate, int bits,
                                              std::string& error);

}  // namespace host
