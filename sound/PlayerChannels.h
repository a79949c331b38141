// What a Player drives: the instrument channels, one per instrument, that take the
// notes it schedules and render them into the outputs.
#pragma once

#include <cstdint>

class PlayerChannels {
public:
    virtual ~PlayerChannels() = default;

    // outputs holds two pointers per channel.
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    // offset: samples from the piece's start; length: the note's length in samples.
    virtual void noteOn(int instrument, int32_t offset, const float* sound, float pitch, int32_t length) = 0;
    // Silences every voice and forgets pending notes.
    virtual void reset() = 0;
    // Forgets the notes that have not started yet; sounding voices ring on.
    virtual void dropPending() = 0;
    virtual void setSampleRate(float rate) = 0;
};
