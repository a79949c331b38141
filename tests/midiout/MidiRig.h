// A seeded factory preset played through host/ as a DAW plays it: the MIDI the host
// received, turned back into notes, next to the played-note log of the plug-in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/MidiNoteRecorder.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"
#include "plugin/PlayedNoteLog.h"

namespace midiout {

constexpr int kInstrumentOnBase = 307 + 14;  // instrument q: + 20 q
constexpr double kRate = 44100.0;
constexpr int64_t kBar = 88200;  // 4/4 at 120 bpm

class MidiRig {
public:
    explicit MidiRig(const host::PluginLibrary& library, host::HostSettings settings = {},
                     const std::string& preset = "ensemble", uint32_t seed = 5) {
        plugin = host::PluginInstance::create(library, settings);
        if (!plugin) return;
        host::PresetFile file;
        std::string error;
        const std::string path = std::string(BRUNAVEL_BINARY_DIR) + "/presets/" + preset + ".fxp";
        loaded = host::PresetFile::load(path, host::kBrunavelId, file, error);
        EXPECT_TRUE(loaded) << error;
        // Seeded first, as the render tool does, so that the same seed plays the same piece.
        plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), seed);
        plugin->dispatch(vst::effSetChunk, 1, static_cast<vst::VstIntPtr>(file.chunk.size()), file.chunk.data());
        plugin->setActive(true);
        vst::VstTimeInfo& time = plugin->timeInfo();
        time.sampleRate = kRate;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
    }

    // One block at the current position; the transport plays or not.
    void block(int32_t frames, bool playing) {
        vst::VstTimeInfo& time = plugin->timeInfo();
        time.samplePos = static_cast<double>(position);
        time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
        time.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid |
                     (playing ? vst::kVstTransportPlaying : 0) | (playing != wasPlaying ? vst::kVstTransportChanged : 0);
        wasPlaying = playing;
        buffer.assign(8 * static_cast<size_t>(frames), 0.0f);
        float* outputs[8];
        for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * static_cast<size_t>(frames);
        plugin->processReplacing(nullptr, outputs, frames);
        collect(position);
        position += frames;
    }

    void play(int64_t samples, int32_t blockSize, bool playing = true) {
        for (int64_t end = position + samples; position < end;)
            block(static_cast<int32_t>(std::min<int64_t>(blockSize, end - position)), playing);
    }

    // What the host received since the last call, timed from `blockStart`.
    void collect(int64_t blockStart) {
        lastEvents = plugin->sentMidi();
        received.add(blockStart, lastEvents);
        plugin->clearSentMidi();
        for (host::RecordedNote& n : received.takeClosed()) notes.push_back(n);
        PlayedNote taken[256];
        for (vst::VstIntPtr count; (count = plugin->vendorSpecific(PlayedNoteLog::kTakeCall, 256, taken)) > 0;)
            logged.insert(logged.end(), taken, taken + count);
    }

    // Plays on until some note sounds (at most a few bars).
    void playUntilNotesSound(int32_t blockSize) {
        for (int b = 0; b < 1000 && received.openCount() == 0; ++b) block(blockSize, true);
    }

    void setInstrument(int instrument, bool on) {
        plugin->setParameter(kInstrumentOnBase + 20 * instrument, on ? 1.0f : 0.0f);
    }

    std::unique_ptr<host::PluginInstance> plugin;
    bool loaded = false;
    host::MidiNoteRecorder received;
    std::vector<host::RecordedNote> notes;
    std::vector<PlayedNote> logged;
    std::vector<vst::VstMidiEvent> lastEvents;  // of the last collect
    int64_t position = 0;

private:
    bool wasPlaying = false;
    std::vector<float> buffer;
};

}  // namespace midiout
