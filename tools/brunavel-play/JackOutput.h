// JACK through libjack: a client "brunavel-play" with ten output ports, "mix L"
// and "mix R" connected to the playback ports, then "instrument N L/R" for each
// of the four instruments, left unconnected for the musician to route.
//
// When the server goes away, libjack tells us on one of its own threads, which
// then ends. Our handler only raises a flag: closing the client is the control
// thread's job, never done from inside the handler (libjack forbids it), and
// the handler reaches no cancellation point where the close, which cancels
// libjack's threads, could catch it halfway.
#pragma once

#include <array>
#include <atomic>

#include <jack/jack.h>

#include "tools/brunavel-play/AudioOutput.h"

class JackOutput : public AudioOutput {
public:
    explicit JackOutput(PlayEngine& engine) : AudioOutput(engine) {}
    ~JackOutput() override;

    // The clients with audio inputs ("system" and the like): where the mix can go.
    static bool listDevices(std::string& text, std::string& error);

    void stop() override;
    bool running() const override;

protected:
    bool open(const std::string& device, uint32_t bufferFrames, std::string& error) override;

private:
    static constexpr int kPorts = 10;

    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);
    static void shutdown(jack_status_t, const char*, void* self);
    bool connectMix(const std::string& device);

    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, kPorts> ports_{};
    std::array<float*, kPorts> planes_{};
    std::atomic<bool> serverGone_{false};
};
