/*
 * Runs the engine as a JACK client. Opening registers the ports, prepares the engine, sets the
 * callbacks, activates the client and connects the mix, in that order; from activation on, process
 * runs on JACK's thread. Stopping is a handshake between the control thread and that callback
 * through two atomic flags, while a third records that the server has gone. The closing flag is
 * never lowered again, so an object serves one stream only.
 */
#include "tools/brunavel-play/JackOutput.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

// Even ports are left, odd ones right. Ports 0 and 1 are the mix; port 5 gives 5 / 2 - 1 = 1 and
// so "instrument 1 R", and the last, port 9, "instrument 3 R".
std::string portName(int port) {
    const char side = port % 2 == 0 ? 'L' : 'R';
    return port < 2 ? std::string("mix ") + side : "instrument " + std::to_string(port / 2 - 1) + " " + side;
}

jack_client_t* openClient(std::string& error) {
    // JackNoStartServer makes the call fail when no server runs, where libjack could otherwise
    // launch one.
    jack_client_t* client = jack_client_open(AudioOutput::kClientName, JackNoStartServer, nullptr);
    if (!client) error = "jack: no audio device (is the JACK server running?)";
    return client;
}

// The other clients' audio inputs, grouped by client ("system" first when physical).
std::map<std::string, std::vector<std::string>> playbackClients(jack_client_t* client) {
    std::map<std::string, std::vector<std::string>> clients;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    for (int p = 0; ports && ports[p]; ++p) {
        const std::string name = ports[p];
        // JACK port names have the form client:port, so "system:playback_1" belongs to "system".
        const std::string owner = name.substr(0, name.find(':'));
        if (owner != AudioOutput::kClientName) clients[owner].push_back(name);
    }
    // The array comes from libjack and must go back through jack_free; it is null when no port
    // matched.
    jack_free(ports);
    return clients;
}

}  // namespace

JackOutput::~JackOutput() { stop(); }

bool JackOutput::listDevices(std::string& text, std::string& error) {
    jack_client_t* client = openClient(error);
    if (!client) return false;
    text = "JACK clients that can play the mix:\n";
    for (const auto& [name, ports] : playbackClients(client))
        text += "  " + name + " (" + std::to_string(ports.size()) + " channels)\n";
    jack_client_close(client);
    return true;
}

// The requested buffer size is ignored, because in JACK the server sets the period for all
// clients.
bool JackOutput::open(const std::string& device, uint32_t, std::string& error) {
    client_ = openClient(error);
    if (!client_) return false;
    for (int p = 0; p < kPorts; ++p) {
        ports_[size_t(p)] =
            jack_port_register(client_, portName(p).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!ports_[size_t(p)]) {
            error = "jack: cannot register the port \"" + portName(p) + "\"";
            stop();
            return false;
        }
    }
    // The server's rate and period; a larger period later is processed in slices.
    engine_.prepare(jack_get_sample_rate(client_), jack_get_buffer_size(client_));
    // The engine and all callbacks must be ready before jack_activate, since process can be called
    // from that moment on.
    jack_set_process_callback(client_, &JackOutput::process, this);
    jack_set_xrun_callback(client_, &JackOutput::xrun, this);
    jack_on_info_shutdown(client_, &JackOutput::shutdown, this);
    if (jack_activate(client_) != 0) {
        error = "jack: the server refused to start the client";
        stop();
        return false;
    }
    // JACK connects ports of active clients only, so this has to follow the activation. Audio is
    // already running, hence a failure must go through stop.
    if (!connectMix(device)) {
        error = "--device " + device + ": no JACK client with audio inputs of that name (see --list-devices)";
        stop();
        return false;
    }
    description_ = "JACK, " + std::to_string(jack_get_sample_rate(client_)) + " Hz, " +
                   std::to_string(jack_get_buffer_size(client_)) + " frames a block";
    return true;
}

// The mix goes to the device's first two inputs (the physical playback ports
// without --device), as a musician expects to hear it at once. False when the
// named device is not there; a server without playback ports is no error.
bool JackOutput::connectMix(const std::string& device) {
    std::vector<std::string> targets;
    if (device.empty()) {
        const char** physical =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical);
        for (int p = 0; physical && physical[p]; ++p) targets.push_back(physical[p]);
        jack_free(physical);
    } else {
        // The first client, in the map's name order, that contains the given text wins; "sys" is
        // enough for "system".
        for (const auto& [name, ports] : playbackClients(client_))
            if (name.find(device) != std::string::npos) {
                targets = ports;
                break;
            }
    }
    // A target with a single input gets only the left side of the mix.
    for (size_t c = 0; c < 2 && c < targets.size(); ++c)
        jack_connect(client_, jack_port_name(ports_[c]), targets[c].c_str());
    return device.empty() || !targets.empty();
}

bool JackOutput::running() const { return client_ && !serverGone_.load(std::memory_order_acquire); }

void JackOutput::stop() {
    if (!client_) return;
    // Both flags use the default sequentially consistent order. With a weaker one, this thread and
    // process could each miss the other's store, and the client would close with a block inside
    // the engine.
    closing_.store(true);
    // A block already inside the engine finishes first; a callback that no longer
    // comes (the server gone) holds nothing up for long.
    for (int wait = 0; wait < 1000 && inside_.load(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With the server gone there is nothing left to deactivate, but the client handle still has to
    // be closed.
    if (!serverGone_.load(std::memory_order_acquire)) jack_deactivate(client_);
    jack_client_close(client_);
    // Makes a second stop, such as the destructor's after an explicit one, return at once.
    client_ = nullptr;
}

int JackOutput::process(jack_nframes_t frames, void* self) {
    auto& out = *static_cast<JackOutput*>(self);
    out.inside_.store(true);
    // JACK may move port buffers between cycles, so the pointers are fetched afresh for each
    // block.
    for (size_t p = 0; p < kPorts; ++p) out.planes_[p] = static_cast<float*>(jack_port_get_buffer(out.ports_[p], frames));
    if (out.closing_.load()) {
        // The buffers are not cleared beforehand, so silence must be written while closing.
        for (float* plane : out.planes_) std::fill_n(plane, frames, 0.0f);
    } else {
        out.render(out.planes_.data(), kPorts, frames);
    }
    out.inside_.store(false);
    return 0;
}

int JackOutput::xrun(void* self) {
    static_cast<JackOutput*>(self)->countXrun();
    return 0;
}

void JackOutput::shutdown(jack_status_t, const char*, void* self) {
    static_cast<JackOutput*>(self)->serverGone_.store(true, std::memory_order_release);
}
