// Feeds arbitrary bytes to the sample reader (every kind libsndfile decodes, WAV
// headers checked by our RIFF reader first) and folds whatever it converts, as a slot load does.
#include "sound/WaveReader.h"

#include <cstddef>
#include <cstdint>

#include "sound/SampleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    WaveReader reader;
    if (!reader.openBytes(std::vector<uint8_t>(bytes, bytes + size))) return 0;
    const std::optional<StereoFrames> frames = reader.readAll();
    if (frames) SampleData::fromFrames(*frames);
    return 0;
}
