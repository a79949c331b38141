// Loads arbitrary bytes as a program or bank chunk (bit 0 of the first byte: 1 for
// a program) into one instrument. A refused chunk must leave the state as it was;
// an accepted one must give a chunk that is accepted again.
#include <cstdlib>
#include <memory>
#include <vector>

#include "plugin/InstrumentEffect.h"
#include "plugin/StateChunk.h"

namespace {

vst::VstIntPtr hostCallback(vst::AEffect*, int32_t opcode, int32_t, vst::VstIntPtr, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

std::vector<uint8_t> chunkOf(InstrumentEffect& effect, bool isPreset) {
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static InstrumentEffect& effect =
        *new InstrumentEffect(hostCallback, std::make_unique<ChannelRack>(4, 3, 2));
    if (size < 1 || size - 1 > StateChunk::kMaxBytes) return 0;
    const bool isPreset = bytes[0] & 1;
    // Exactly the chunk's bytes, so that reading past them is caught.
    std::vector<uint8_t> chunk(bytes + 1, bytes + size);

    const std::vector<uint8_t> before = chunkOf(effect, true);
    if (effect.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), isPreset) == 0) {
        if (chunkOf(effect, true) != before) std::abort();
        return 0;
    }
    for (bool kind : {true, false}) {
        std::vector<uint8_t> again = chunkOf(effect, kind);
        StateChunk::Contents contents;
        if (!StateChunk::read(again.data(), again.size(), kind, effect.parameterCount(), 4, contents)) std::abort();
    }
    return 0;
}
