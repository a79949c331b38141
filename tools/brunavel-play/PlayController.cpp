/*
 * Carries out the musician's actions on a PlayEngine it only borrows, and keeps the preset, seed
 * and recording names that the window shows. Playing state, tempo and frame counts are read back
 * from the engine's transport and recorder instead of being stored a second time. Actions that can
 * fail return false with a reason, and the preset's path and name change only once the engine or
 * the file has accepted it. The engine must have loaded its plug-in before presets, seeds or
 * recordings are used.
 */
#include "tools/brunavel-play/PlayController.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "host/PresetFile.h"

namespace fs = std::filesystem;

namespace {

void say(const std::string& text) { std::fprintf(stderr, "brunavel-play: %s\n", text.c_str()); }

// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// take-20260101-120000.wav in the current folder.
std::string datedRecording() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "brunavel-%Y%m%d-%H%M%S.wav", &local);
    return name;
}

}  // namespace

PlayController::PlayController(PlayEngine& engine, std::string presetFolder, std::string recordPath,
                               std::string stemsFolder)
    : engine_(engine),
      presetFolder_(std::move(presetFolder)),
      recordPath_(std::move(recordPath)),
      stemsFolder_(std::move(stemsFolder)) {
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception, so the factory list just stays empty.
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(presetFolder_, failed))
        if (entry.path().extension() == ".fxp") factory_.push_back(entry.path().stem().string());
    // Directory order is unspecified. The preset menu also uses positions in this list as its row
    // numbers.
    std::sort(factory_.begin(), factory_.end());
}

void PlayController::togglePlaying() {
    engine_.transport().requestPlaying(!playing());
    say(playing() ? "playing from bar 1" : "stopped");
}

void PlayController::changeTempo(double bpm) { engine_.transport().requestTempo(std::clamp(bpm, 20.0, 300.0)); }

std::string PlayController::factoryPresetPath(const std::string& name) const {
    return presetFolder_ + "/" + name + ".fxp";
}

bool PlayController::loadPreset(const std::string& path, std::string& error) {
    if (!engine_.loadPreset(path, error)) return false;
    presetPath_ = path;
    presetName_ = fs::path(path).stem().string();
    say("preset " + path);
    return true;
}

bool PlayController::savePreset(const std::string& path, std::string& error) {
    const bool bank = endsWith(path, ".fxb");
    // "a.fxb" and "a.fxp" are kept as they are; "a" becomes "a.fxp".
    const std::string target = bank || endsWith(path, ".fxp") ? path : path + ".fxp";
    host::PresetFile preset;
    preset.kind = bank ? host::PresetFile::Kind::Bank : host::PresetFile::Kind::Program;
    preset.pluginId = engine_.plugin().effect()->uniqueID;
    preset.pluginVersion = engine_.plugin().effect()->version;
    preset.parameterCount = engine_.plugin().effect()->numParams;
    preset.name = presetName_;
    void* chunk = nullptr;
    // Index 0 asks for the whole bank, 1 for the current program. The plug-in owns the memory it
    // points `chunk` at, so the bytes are copied below.
    const vst::VstIntPtr size = engine_.plugin().dispatch(vst::effGetChunk, bank ? 0 : 1, 0, &chunk);
    if (size <= 0 || !chunk) {
        error = target + ": the plug-in gave no state to save";
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    preset.chunk.assign(bytes, bytes + size);
    if (!preset.save(target, error)) return false;
    presetPath_ = target;
    presetName_ = fs::path(target).stem().string();
    say("saved " + target);
    return true;
}

void PlayController::setSeed(uint32_t seed) {
    engine_.setSeed(seed);
    seed_ = seed;
    seeded_ = true;
}

void PlayController::newSeed() {
    setSeed(std::random_device{}());
    say("seed " + std::to_string(seed_));
}

bool PlayController::startRecording(std::string& error) {
    currentRecording_ = recordPath_.empty() ? datedRecording() : recordPath_;
    // A failed start returns before the paths are cleared, so the next attempt goes for the same
    // file again.
    if (!engine_.recorder().start(currentRecording_, stemsFolder_, int(engine_.sampleRate()), error)) return false;
    // The file named on the command line takes the first recording; later ones
    // get names of their own instead of replacing it.
    recordPath_.clear();
    stemsFolder_.clear();
    say("recording to " + currentRecording_);
    return true;
}

void PlayController::stopRecording() {
    // A recorder that failed is still stopped here, because that is how its error gets reported.
    if (!recording() && !engine_.recorder().failed()) return;
    std::string error;
    const bool ok = engine_.recorder().stop(error);
    say(ok ? "recorded " + currentRecording_ + " (" + std::to_string(engine_.recorder().framesWritten()) + " frames)"
           : "recording: " + error);
}

void PlayController::toggleRecording() {
    if (recording()) {
        stopRecording();
        return;
    }
    std::string error;
    if (!startRecording(error)) say("cannot record: " + error);
}

uint64_t PlayController::recordedSeconds() const {
    // Whole seconds, rounded down: 120000 frames at 48000 Hz give 2. The floor of 1.0 keeps the
    // divisor from becoming zero.
    return engine_.recorder().framesWritten() / uint64_t(std::max(engine_.sampleRate(), 1.0));
}
