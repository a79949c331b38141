// ALSA and PulseAudio (PipeWire through its PulseAudio service) through RtAudio:
// the stereo mix on the device's first two channels.
#pragma once

#include <array>
#include <memory>

#include <rtaudio/RtAudio.h>

#include "tools/brunavel-play/AudioOutput.h"

class RtAudioOutput : public AudioOutput {
public:
    // `audio` is "alsa" or "pulse".
    RtAudioOutput(PlayEngine& engine, std::string audio) : AudioOutput(engine), audioName_(std::move(audio)) {}
    ~RtAudioOutput() override;

    static bool listDevices(const std::string& audio, std::string& text, std::string& error);

    void stop() override;
    bool running() const override;

protected:
    bool open(const std::string& device, uint32_t bufferFrames, std::string& error) override;

private:
    static constexpr int kChannels = 2;

    static int callback(void* output, void* input, unsigned int frames, double time, RtAudioStreamStatus status,
                        void* self);

    std::string audioName_;
    std::unique_ptr<RtAudio> audio_;
    std::array<float*, kChannels> planes_{};
};
