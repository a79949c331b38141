// The sound card side: an RtAudio output stream (JACK, ALSA or PulseAudio) whose
// callback runs the engine. With JACK the stream has ten ports: the mix on the
// first two, connected to the system's playback ports, and the four instrument
// pairs after it for routing each instrument on its own.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include <rtaudio/RtAudio.h>

#include "tools/brunavel-play/PlayEngine.h"

class AudioOutput {
public:
    static constexpr const char* kClientName = "brunavel-play";

    explicit AudioOutput(PlayEngine& engine) : engine_(engine) {}
    ~AudioOutput();

    // Lines "N: name (channels)" for every output device of the audio system, or false with a reason.
    static bool listDevices(const std::string& audio, std::string& text, std::string& error);
    // Opens and starts the stream; the engine is prepared with the rate and block
    // size the device grants.
    bool start(const std::string& audio, const std::string& device, uint32_t bufferFrames, std::string& error);
    void stop();

    std::string description() const { return description_; }
    uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }
    uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
    // Whether the stream still runs (false once a JACK server shut the client down).
    bool running();

private:
    static int callback(void* output, void* input, unsigned int frames, double time, RtAudioStreamStatus status,
                        void* self);
    void connectMix();

    PlayEngine& engine_;
    std::unique_ptr<RtAudio> audio_;
    int channels_ = 2;
    std::array<float*, 16> planes_{};
    std::atomic<uint64_t> callbacks_{0};
    std::atomic<uint64_t> xruns_{0};
    std::string description_;
};
