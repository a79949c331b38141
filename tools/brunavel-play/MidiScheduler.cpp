/*
 * Turns arrival times into frame offsets and builds VST event lists from them. Call collect once
 * for each device block, then slice for each part of it; the messages stay in place until the next
 * collect. A returned list lives in this object and is overwritten by the next slice.
 */
#include "tools/brunavel-play/MidiScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Sized in whole VstIntPtr units, which also aligns the record; the extra unit makes up for the
// division rounding down.
MidiScheduler::MidiScheduler()
    : storage_((offsetof(vst::VstEvents, events) + kMaxEvents * sizeof(vst::VstEvent*)) / sizeof(vst::VstIntPtr) +
               1) {}

void MidiScheduler::collect(int64_t nowNanos, uint32_t frames, double sampleRate) {
    count_ = ring_ ? ring_->pop(taken_.data(), kMaxEvents) : 0;
    // The first call has no previous time, so messages already waiting fall on frame 0.
    const int64_t periodStart = previousNanos_ ? previousNanos_ : nowNanos;
    for (size_t k = 0; k < count_; ++k) {
        // At 48000 Hz, a message 2 ms into the period gets offset 96. The clamp keeps late ones
        // inside the block and needs at least one frame.
        const double offset = double(taken_[k].arrivalNanos - periodStart) * 1e-9 * sampleRate;
        offsets_[k] = uint32_t(std::clamp(std::lround(offset), 0L, long(frames) - 1));
    }
    previousNanos_ = nowNanos;
}

vst::VstEvents* MidiScheduler::slice(uint32_t from, uint32_t frames) {
    auto* events = reinterpret_cast<vst::VstEvents*>(storage_.data());
    int32_t due = 0;
    for (size_t k = 0; k < count_; ++k) {
        if (offsets_[k] < from || offsets_[k] >= from + frames) continue;
        vst::VstMidiEvent& e = events_[size_t(due)];
        e = {};
        e.type = vst::kVstMidiType;
        e.byteSize = sizeof e;
        // An offset of 300 in a slice starting at 256 becomes 44.
        e.deltaFrames = int32_t(offsets_[k] - from);
        for (int b = 0; b < 3; ++b) e.midiData[b] = char(taken_[k].bytes[b]);
        events->events[due++] = reinterpret_cast<vst::VstEvent*>(&e);
    }
    events->numEvents = due;
    return due ? events : nullptr;
}
