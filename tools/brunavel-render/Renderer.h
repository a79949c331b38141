// One render: loads the plug-in as a DAW does, plays the piece through it block
// by block under a running transport, and writes what came out.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/MidiFile.h"
#include "host/MidiNoteRecorder.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"
#include "host/AudioWriter.h"
#include "tools/brunavel-render/FadeOut.h"
#include "tools/brunavel-render/Progress.h"
#include "tools/brunavel-render/RenderOptions.h"

struct InstrumentSummary {
    int notes = 0;
    float peak = 0.0f;
    double sumOfSquares = 0.0;  // both channels
};

struct RenderSummary {
    std::vector<InstrumentSummary> instruments;
    uint64_t frames = 0;
    int sampleRate = 0;
    double seconds = 0.0;        // wall-clock time of the block loop
};

class Renderer {
public:
    // pluginFolder: where the default plug-in, its presets/ and sound/ are.
    Renderer(RenderOptions options, std::string pluginFolder);
    // A render that did not finish leaves no output behind, not even the stems folder it made.
    ~Renderer();

    // Loads the plug-in and every input, sets it up and opens every output; on
    // failure nothing is left on disk and `error` names the file or option.
    bool prepare(std::string& error);
    // Stops with an error, leaving nothing behind, once *stop becomes non-zero.
    bool run(Progress& progress, const volatile std::sig_atomic_t* stop, std::string& error);
    const RenderSummary& summary() const { return summary_; }
    // What the render will do that the user may not expect, one line each.
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    bool loadPlugin(std::string& error);
    bool loadInputs(std::string& error);
    bool checkOutputs(std::string& error) const;
    bool applyProgram(std::string& error);
    bool takeProgram(std::string& error);
    void warnAboutSamples();
    bool openOutputs(std::string& error);
    void sendMidi(uint64_t start, uint32_t frames);
    // Takes the notes the plug-in sent as MIDI since the last call; blockStart is
    // where the block they came with began.
    void collectNotes(uint64_t blockStart);
    bool writeBlock(uint32_t frames, std::string& error);
    bool finishOutputs(std::string& error);
    std::string stemPath(int pair) const;
    size_t fadeFrames() const;

    RenderOptions options_;
    std::string pluginFolder_;
    std::string presetPath_;
    host::PresetFile preset_;
    host::MidiFile midi_;
    std::unique_ptr<host::PluginLibrary> library_;
    std::unique_ptr<host::PluginInstance> plugin_;  // after library_: closed before it is unloaded
    int pairs_ = 0;
    uint64_t pieceFrames_ = 0;
    uint64_t totalFrames_ = 0;

    std::vector<std::vector<float>> outputs_;
    std::vector<float> mixLeft_, mixRight_;
    std::unique_ptr<host::AudioWriter> mix_;
    std::vector<std::unique_ptr<host::AudioWriter>> stems_;
    std::unique_ptr<FadeOut> mixFade_;  // each writes its file: destroyed before it
    std::vector<std::unique_ptr<FadeOut>> stemFades_;
    std::vector<int32_t> instrumentSwitches_;
    host::AtomicFile midiOut_;
    host::AtomicFile presetOut_;
    std::vector<uint8_t> savedProgram_;
    std::vector<std::vector<host::MidiNote>> played_;
    host::MidiNoteRecorder sent_;
    bool madeStemsFolder_ = false;
    bool finished_ = false;
    size_t nextMidiEvent_ = 0;
    RenderSummary summary_;
    std::vector<std::string> warnings_;
};
