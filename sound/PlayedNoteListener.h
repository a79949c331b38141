// Told of every note a Player hands to a channel (the plug-in keeps them for a host
// that asks). Called on the audio thread: an implementation neither allocates nor waits.
#pragma once

#include <cstdint>

class PlayedNoteListener {
public:
    virtual ~PlayedNoteListener() = default;

    // noteIndex 0..95 (48 is 441 Hz); startSample counts from the first sample the
    // player rendered.
    virtual void notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples) = 0;
};
