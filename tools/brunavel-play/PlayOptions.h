// The command line of brunavel-play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayOptions {
    std::string audio;        // jack, alsa, pulse; empty: the first that works
    std::string device;       // a device number or (part of) its name; empty: the default output
    bool listDevices = false;
    uint32_t bufferFrames = 256;
    std::string plugin;       // empty: brunavel.so next to the program
    std::string preset;       // empty: the ensemble factory preset
    bool seedGiven = false;
    uint32_t seed = 0;
    double tempo = 120.0;
    int meter = 4;
    double seconds = 0.0;     // 0: until Ctrl-C
    bool window = true;
    std::string screenshot;   // the window as a PNG once it has been up for a second
    std::string record;
    std::string stems;
    std::string midiIn;       // a port number or (part of) its name; "list" lists them
};

enum class PlayParse { Run, Help, Error };

PlayParse parsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error);
std::string playUsage();
