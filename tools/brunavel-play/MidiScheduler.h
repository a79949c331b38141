// Places the MIDI messages that arrived during the previous callback period at
// the same relative position inside the block about to be processed: a block
// of latency, without jitter. Audio thread only, after `attach`; nothing here
// allocates once constructed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vst/VstAbi.h"
#include "tools/brunavel-play/MidiMessage.h"
#include "tools/brunavel-play/SpscRing.h"

class MidiScheduler {
public:
    static constexpr size_t kMaxEvents = 256;

    MidiScheduler();
    // Before the audio starts; null detaches.
    void attach(SpscRing<MidiMessage>* ring) { ring_ = ring; }

    // Takes what has arrived, for a block of `frames` frames that starts now.
    void collect(int64_t nowNanos, uint32_t frames, double sampleRate);
    // The events due in frames [from, from + frames) of the block, with offsets
    // from `from`; null when there are none.
    vst::VstEvents* slice(uint32_t from, uint32_t frames);

private:
    SpscRing<MidiMessage>* ring_ = nullptr;
    int64_t previousNanos_ = 0;
    std::array<MidiMessage, kMaxEvents> taken_{};
    std::array<uint32_t, kMaxEvents> offsets_{};
    size_t count_ = 0;
    std::array<vst::VstMidiEvent, kMaxEvents> events_{};
    // A VstEvents record ends in a variable-length array of event pointers.
    std::vector<vst::VstIntPtr> storage_;
};
