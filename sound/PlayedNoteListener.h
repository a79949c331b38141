// Told of every note a Player hands to a channel (the plug-in keeps them for a host
// that asks, and sends them as MIDI). Called on the audio thread: an implementation
// neither allocates nor waits.
#pragma once

#include <cstdint>

class PlayedNoteListener {
public:
    virtual ~PlayedNoteListener() = default;

    // noteIndex 0..95 (48 is 441 Hz); startSample counts from the first sample the
    // player rendered. sound: the note's sound vector, valid during the call only.
    virtual void notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples,
                            const float* sound) = 0;
    // The player forgot everything it had scheduled, at this sample; notes it
    // handed over may sound on in the channels. Listeners that only keep the notes
    // have nothing to do.
    virtual void scheduleReset(int64_t) {}
};
