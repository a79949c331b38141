/*
 * Connects to one MIDI source and passes its short messages to the audio side. RtMidi calls
 * received on its own thread, which stamps each message and pushes it into the ring, while opening
 * and the presence check belong to the control thread. The constructor's failure arrives as an
 * exception and becomes a reason text.
 */
#include "tools/brunavel-play/MidiInput.h"

#include <chrono>

namespace {

// Once an error callback is set, RtMidi reports later errors to it and neither prints nor throws
// them; this one drops them.
void quiet(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiIn> openSystem(bool jack, std::string& error) {
    try {
        auto in = std::make_unique<RtMidiIn>(jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA, "brunavel-play-midi");
        in->setErrorCallback(&quiet, nullptr);
        return in;
    } catch (const RtMidiError& e) {
        error = std::string(jack ? "JACK" : "ALSA") + " MIDI: " + e.getMessage();
        return nullptr;
    }
}

}  // namespace

MidiInput::~MidiInput() {
    if (in_) in_->closePort();
}

bool MidiInput::listPorts(bool jack, std::string& text, std::string& error) {
    std::unique_ptr<RtMidiIn> in = openSystem(jack, error);
    if (!in) return false;
    text = std::string(jack ? "JACK" : "ALSA") + " MIDI sources:\n";
    for (unsigned int p = 0; p < in->getPortCount(); ++p) text += "  " + std::to_string(p) + ": " + in->getPortName(p) + "\n";
    return true;
}

bool MidiInput::open(bool jack, const std::string& port, std::string& error) {
    in_ = openSystem(jack, error);
    if (!in_) return false;
    for (unsigned int p = 0; p < in_->getPortCount(); ++p) {
        const std::string name = in_->getPortName(p);
        // A port matches by its exact number or by part of its name, and the first match in port
        // order is taken.
        if (port != std::to_string(p) && name.find(port) == std::string::npos) continue;
        // Leaves out system exclusive, timing and active sensing messages.
        in_->ignoreTypes(true, true, true);
        // Set before the port opens, so that no message lands in RtMidi's own queue instead.
        in_->setCallback(&MidiInput::received, this);
        in_->openPort(p, "midi in");
        portName_ = name;
        return true;
    }
    error = "--midi-in " + port + ": no such MIDI source (see --midi-in list)";
    in_.reset();
    return false;
}

// Needs a successful open before it. It compares names, because port numbers shift when other
// devices come or go.
bool MidiInput::stillThere() {
    for (unsigned int p = 0; p < in_->getPortCount(); ++p)
        if (in_->getPortName(p) == portName_) return true;
    return false;
}

void MidiInput::received(double, std::vector<unsigned char>* message, void* self) {
    // Only one to three bytes fit a MidiMessage; a two-byte program change leaves the third byte
    // zero.
    if (message->empty() || message->size() > 3) return;
    MidiMessage m;
    m.arrivalNanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::copy(message->begin(), message->end(), m.bytes);
    static_cast<MidiInput*>(self)->ring_.push(&m, 1);
}
