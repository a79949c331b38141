// MIDI input through RtMidi (the ALSA sequencer, or JACK MIDI when the audio runs
// on JACK): messages are stamped on arrival and handed to the audio callback
// through a lock-free ring. A port that disappears is noticed by `stillThere`.
#pragma once

#include <memory>
#include <string>

#include <rtmidi/RtMidi.h>

#include "tools/brunavel-play/MidiMessage.h"
#include "tools/brunavel-play/SpscRing.h"

class MidiInput {
public:
    MidiInput() : ring_(1, 1024) {}
    ~MidiInput();

    // "N: name" for every source port, or false with a reason.
    static bool listPorts(bool jack, std::string& text, std::string& error);
    // Connects to the source port whose number or name (part of it) is `port`.
    bool open(bool jack, const std::string& port, std::string& error);
    // Control thread: false once the source port is gone from the system.
    bool stillThere();
    const std::string& portName() const { return portName_; }

    SpscRing<MidiMessage>& ring() { return ring_; }

private:
    static void received(double, std::vector<unsigned char>* message, void* self);

    std::unique_ptr<RtMidiIn> in_;
    std::string portName_;
    SpscRing<MidiMessage> ring_;
};
