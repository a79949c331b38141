// The plug-in loaded through its binary interface with a factory program and a
// fixed seed, played by a host whose transport runs: one block per call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"

namespace bench {

class PluginRig {
public:
    PluginRig(const std::string& preset, double tempo, int32_t largestBlock) : buffer(8 * size_t(largestBlock)) {
        std::string error;
        library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH, &error);
        host::HostSettings settings;
        settings.blockSize = largestBlock;
        plugin = host::PluginInstance::create(*library, settings);
        host::PresetFile program;
        host::PresetFile::load(std::string(BRUNAVEL_BINARY_DIR) + "/presets/" + preset + ".fxp", host::kBrunavelId,
                               program, error);
        plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), 1);
        plugin->dispatch(vst::effSetChunk, 1, vst::VstIntPtr(program.chunk.size()), program.chunk.data());
        plugin->setActive(true);
        for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * size_t(largestBlock);
        time.tempo = tempo;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.sampleRate = 44100.0;
    }

    // One block of `frames` (at most the largest block) with the transport playing.
    void block(int32_t frames) {
        vst::VstTimeInfo& info = plugin->timeInfo();
        info = time;
        info.flags = vst::kVstTransportPlaying | vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid |
                     (time.samplePos == 0 ? vst::kVstTransportChanged : 0);
        plugin->processReplacing(nullptr, outputs, frames);
        time.samplePos += frames;
        time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
    }

    // Blocks until `bars` bars have been played.
    void play(int bars, int32_t frames) {
        const double end = time.samplePos + bars * 4 * 60.0 / time.tempo * time.sampleRate;
        while (time.samplePos < end) block(frames);
    }

    host::PluginInstance& instance() { return *plugin; }
    float* const* output() const { return outputs; }

private:
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::PluginInstance> plugin;
    std::vector<float> buffer;
    float* outputs[8];
    vst::VstTimeInfo time{};
};

}  // namespace bench
