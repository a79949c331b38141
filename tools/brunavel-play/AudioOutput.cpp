/*
 * Picks an audio system at run time and passes its callbacks on to the engine. Given an empty
 * system name, listing and starting call themselves for JACK, ALSA and PulseAudio in turn and keep
 * the first that succeeds. The started output then calls render for its blocks.
 */
#include "tools/brunavel-play/AudioOutput.h"

#include <chrono>

#include "tools/brunavel-play/JackOutput.h"
#include "tools/brunavel-play/RtAudioOutput.h"

namespace {

const char* const kUsualSystems[] = {"jack", "alsa", "pulse"};

}  // namespace

bool AudioOutput::listDevices(const std::string& audio, std::string& text, std::string& error) {
    if (audio == "jack") return JackOutput::listDevices(text, error);
    if (!audio.empty()) return RtAudioOutput::listDevices(audio, text, error);
    for (const char* system : kUsualSystems)
        if (listDevices(system, text, error)) return true;
    error = "no audio device on JACK, ALSA or PulseAudio (is the server running, or the card present?)";
    return false;
}

std::unique_ptr<AudioOutput> AudioOutput::start(PlayEngine& engine, const std::string& audio,
                                                const std::string& device, uint32_t bufferFrames,
                                                std::string& error) {
    if (audio.empty()) {
        for (const char* system : kUsualSystems)
            if (auto output = start(engine, system, device, bufferFrames, error)) return output;
        // Replaces the reason left by the last system tried, which would mislead when none was
        // named.
        error = "no audio device on JACK, ALSA or PulseAudio (is the server running, or the card present?)";
        return nullptr;
    }
    std::unique_ptr<AudioOutput> output;
    if (audio == "jack")
        output = std::make_unique<JackOutput>(engine);
    else
        output = std::make_unique<RtAudioOutput>(engine, audio);
    // On failure the half-opened output is destroyed here, and error keeps its reason.
    if (!output->open(device, bufferFrames, error)) return nullptr;
    return output;
}

void AudioOutput::render(float* const* planes, int channels, uint32_t frames) {
    // The same steady clock stamps incoming MIDI messages, so the two times can be compared.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    engine_.process(planes, channels, frames, now);
    // Relaxed order is enough, since the count guards no other data.
    callbacks_.fetch_add(1, std::memory_order_relaxed);
}
