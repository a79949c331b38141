// Any byte string given to the .fxp/.fxb reader is either refused with a reason
// or read into a chunk that lies within the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::PresetFile preset;
    std::string error;
    if (host::PresetFile::parse(data, size, host::kBrunavelId, preset, error)) {
        if (preset.chunk.size() > size || !error.empty()) std::abort();
        // What was read writes back to a file that reads the same.
        const std::vector<uint8_t> again = preset.serialize();
        host::PresetFile reread;
        if (!host::PresetFile::parse(again.data(), again.size(), host::kBrunavelId, reread, error) ||
            reread.chunk != preset.chunk)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
