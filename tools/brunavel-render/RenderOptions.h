// The command line of brunavel-render: what to render, how, and where to.
// Values are checked here as far as they can be without the plug-in; parameter
// names and indices are checked once it is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/AudioWriter.h"

struct ParameterSetting {
    std::string target;  // a parameter name, or its index when `byIndex`
    bool byIndex = false;
    int index = -1;
    float value = 0.0f;
};

struct RenderOptions {
    std::string plugin;  // empty: brunavel.so next to the program
    int bars = 16;
    double seconds = 0.0;  // > 0: render this long instead of `bars`
    bool lengthGiven = false;  // else a MIDI file sets the length
    double tempo = 120.0;
    int meter = 4;
    int sampleRate = 44100;
    int blockSize = 512;
    uint32_t seed = 1;
    int laneWidth = 0;  // 0: the widest the processor takes
    std::string preset;
    std::vector<ParameterSetting> settings;
    std::string midiIn;
    double tail = 10.0;  // at most; the render ends once all is silent
    std::string output;
    std::string stemsFolder;
    std::string midiOut;
    std::string savePreset;
    bool floatOutput = false;  // 32-bit float samples; else integers of `bits`
    int bits = 16;             // 16 or 24
    std::optional<host::AudioContainer> container;  // --format; else from the file name
    bool quiet = false;
};

// The kind of the audio files, mix and stems alike: --format, else the mix's
// extension (".flac" is FLAC, anything else WAV).
host::AudioContainer audioContainer(const RenderOptions& options);
host::SampleFormat sampleFormat(const RenderOptions& options);

// The longest piece a render takes, whatever sets its length.
constexpr int kMaxBars = 100000;

enum class OptionsResult { Render, Help, Error };

// On Error, `error` holds one line naming the option and what is wrong.
OptionsResult parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                                 std::string& error);

std::string renderUsage();

// Whether path ends in extension (".flac"), in any letter case.
bool hasExtension(const std::string& path, std::string_view extension);
