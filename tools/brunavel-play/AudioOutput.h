// The sound card side: an output stream whose callback runs the engine. JACK is
// driven through libjack itself (ten ports: the mix, then the four instrument
// pairs for routing each on its own); ALSA and PulseAudio through RtAudio (the
// stereo mix).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/brunavel-play/PlayEngine.h"

class AudioOutput {
public:
    static constexpr const char* kClientName = "brunavel-play";

    virtual ~AudioOutput() = default;

    // Lines "N: name (channels)" for every output device of the audio system, or false with a reason.
    static bool listDevices(const std::string& audio, std::string& text, std::string& error);
    // Opens the audio system named (jack, alsa, pulse; empty: the first that works)
    // and starts the stream; the engine is prepared with the rate and block size
    // the device grants. Null with a reason when there is no device.
    static std::unique_ptr<AudioOutput> start(PlayEngine& engine, const std::string& audio,
                                              const std::string& device, uint32_t bufferFrames, std::string& error);

    // Stops the callbacks; safe after the audio system went away by itself.
    virtual void stop() = 0;
    // False once the audio system ended the stream (a JACK server gone).
    virtual bool running() const = 0;

    const std::string& description() const { return description_; }
    uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }
    uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }

protected:
    explicit AudioOutput(PlayEngine& engine) : engine_(engine) {}

    // Opens `device` (empty: the default) and starts the callbacks.
    virtual bool open(const std::string& device, uint32_t bufferFrames, std::string& error) = 0;

    // Audio thread: one device block through the engine.
    void render(float* const* planes, int channels, uint32_t frames);
    void countXrun() { xruns_.fetch_add(1, std::memory_order_relaxed); }

    PlayEngine& engine_;
    std::string description_;

private:
    std::atomic<uint64_t> callbacks_{0};
    std::atomic<uint64_t> xruns_{0};
};
