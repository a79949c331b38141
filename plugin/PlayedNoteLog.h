// The notes the instrument hands to its channels, kept for a host that asks for
// them (the tests hold the MIDI output against them). The audio thread writes into
// a fixed ring; when nobody reads, the oldest notes are overwritten.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vst/VstAbi.h"
#include "sound/PlayedNoteListener.h"

// One played note as the vendor call hands it out (a plain record, host byte order).
struct PlayedNote {
    int32_t instrument;
    int32_t noteIndex;      // 0..95; index 48 is 441 Hz
    int64_t startSample;    // counted from the first sample the instance rendered
    int32_t lengthSamples;
    int32_t reserved;
};

class PlayedNoteLog : public PlayedNoteListener {
public:
    static constexpr int kCapacity = 8192;
    // Vendor-specific call: index = this code, value = room in the buffer (notes),
    // ptr = PlayedNote buffer; answers the number of notes moved into it, oldest first.
    static constexpr int32_t kTakeCall = vst::fourCC('B', 'r', 'N', 't');

    void notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples, const float*) override {
        add({instrument, noteIndex, startSample, lengthSamples, 0});
    }

    void add(const PlayedNote& note) {
        ring[static_cast<size_t>(written % kCapacity)] = note;
        ++written;
        if (written - read > kCapacity) read = written - kCapacity;
    }

    int32_t take(PlayedNote* out, int32_t room) {
        int32_t count = 0;
        for (; count < room && read < written; ++count, ++read) out[count] = ring[static_cast<size_t>(read % kCapacity)];
        return count;
    }

private:
    std::array<PlayedNote, kCapacity> ring{};
    int64_t written = 0;
    int64_t read = 0;
};
