// JACK through libjack: a client "brunavel-play" with ten output ports, "mix L"
// and "mix R" connected to the playback ports, then "instrument N L/R" for each
// of the four instruments, left unconnected for the musician to route.
//
// Closing a client makes libjack cancel its process thread, and that thread is
// cancelled asynchronously, at whatever instruction it is at: if it were inside
// the engine (which catches everything at the plug-in's border) the process
// would abort. So `stop` first makes the callback leave the engine alone and
// waits until no block is inside it, and only then deactivates and closes.
// When the server goes away, libjack tells us on one of its own threads; the
// handler only raises a flag, and the control thread closes the client later
// (never from inside the handler, which libjack forbids).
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
    // The callback marks itself inside before it looks at `closing_`, and `stop`
    // raises `closing_` before it looks at `inside_`: one of them sees the other.
    std::atomic<bool> closing_{false};
    std::atomic<bool> inside_{false};
};
