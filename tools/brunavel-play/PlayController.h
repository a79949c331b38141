// What a musician does while the app plays, from the window's bar or its keys:
// play and stop, the tempo, presets (the factory ones, or .fxp/.fxb files),
// the seed and the recording. Control thread; each action says on standard
// error what it did or why it could not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/brunavel-play/PlayEngine.h"

class PlayController {
public:
    // `presetFolder` holds the factory presets; `recordPath` and `stemsFolder`
    // are where the first recording goes (empty path, and every later recording:
    // a new dated file in the current folder).
    PlayController(PlayEngine& engine, std::string presetFolder, std::string recordPath, std::string stemsFolder);

    void togglePlaying();
    bool playing() const { return engine_.transport().wantsPlaying(); }
    void changeTempo(double bpm);
    double tempo() const { return engine_.transport().tempo(); }

    // The factory presets' names, sorted ("ensemble", ...).
    const std::vector<std::string>& factoryPresets() const { return factory_; }
    std::string factoryPresetPath(const std::string& name) const;
    bool loadPreset(const std::string& path, std::string& error);
    // A bank when the name ends in .fxb, else a program (".fxp" added when missing).
    bool savePreset(const std::string& path, std::string& error);
    const std::string& presetName() const { return presetName_; }
    const std::string& presetPath() const { return presetPath_; }

    void setSeed(uint32_t seed);
    // A fresh seed from the system's entropy, shown so the piece can be found again.
    void newSeed();
    bool seeded() const { return seeded_; }
    uint32_t seed() const { return seed_; }

    bool startRecording(std::string& error);
    void stopRecording();
    void toggleRecording();
    bool recording() const { return engine_.recorder().recording(); }
    uint64_t recordedSeconds() const;

private:
    PlayEngine& engine_;
    std::string presetFolder_;
    std::string recordPath_;
    std::string stemsFolder_;
    std::string currentRecording_;
    std::vector<std::string> factory_;
    std::string presetName_;
    std::string presetPath_;
    uint32_t seed_ = 0;
    bool seeded_ = false;
};
