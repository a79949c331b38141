// The plug-in played live: loaded through host/ as a DAW loads it, given a
// preset and a seed, then processed block by block from the audio callback with
// the app's transport. The callback path (`process`) allocates nothing, takes no
// lock and makes no system call; everything it needs is sized in `prepare`.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tools/brunavel-play/MidiScheduler.h"
#include "tools/brunavel-play/Recorder.h"
#include "tools/brunavel-play/Transport.h"

class PlayEngine {
public:
    PlayEngine(double tempo, int meter);
    ~PlayEngine();

    bool load(const std::string& pluginPath, std::string& error);
    // A .fxp program or .fxb bank; refused as a whole, the plug-in keeps what it had.
    bool loadPreset(const std::string& path, std::string& error);
    void setSeed(uint32_t seed);
    // The device's rate and largest block, before the first `process`.
    void prepare(double sampleRate, uint32_t maxBlockFrames);
    void shutDown();

    // MIDI from a ring, played with the MIDI trigger on (keys start the composition
    // and transpose it). Before the audio starts.
    void attachMidi(SpscRing<MidiMessage>& ring);

    // Audio thread. outputs[0..1] get the mix; with `channels` >= 10, outputs[2..9]
    // get the four instrument pairs as the plug-in gives them. `nowNanos` is the
    // steady clock at the callback, for placing MIDI inside the block.
    void process(float* const* outputs, int channels, uint32_t frames, int64_t nowNanos = 0);

    Transport& transport() { return transport_; }
    Recorder& recorder() { return *recorder_; }
    host::PluginInstance& plugin() { return *plugin_; }
    int pairs() const { return pairs_; }
    double sampleRate() const { return sampleRate_; }
    // Peak of each pair since the last call (any thread).
    float takePeak(int pair);

private:
    void processSlice(float* const* outputs, int channels, uint32_t offset, uint32_t frames);

    Transport transport_;
    MidiScheduler midi_;
    std::unique_ptr<host::PluginLibrary> library_;
    std::unique_ptr<host::PluginInstance> plugin_;
    std::unique_ptr<Recorder> recorder_;
    int pairs_ = 0;
    double sampleRate_ = 48000.0;
    uint32_t maxBlock_ = 0;
    bool active_ = false;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> outputPointers_;
    std::vector<float*> inputPointers_;
    std::vector<float> interleaved_;
    std::unique_ptr<std::atomic<float>[]> peaks_;
};
