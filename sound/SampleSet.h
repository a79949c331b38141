// A voice's four sample slots: picks one per note from the note's sample-choice
// value, tunes it to the note, and fades it out when the voice is stolen.
// Settings are per slot and kept equal in all sets of a channel by the channel.
#pragma once

#include <cstdint>

#include "sound/SamplePlayer.h"

class SampleSet {
public:
    static constexpr int kSlotCount = 4;

    // The slot's players stop: a set never reads data it was not given last.
    void setData(int slot, const SampleData* data);
    void setEnabled(int slot, bool on);
    bool isEnabled(int slot) const;
    void setPitchFactor(int slot, float factor);
    float getPitchFactor(int slot) const;
    void setGain(int slot, float gain);
    float getGain(int slot) const;
    void setSampleRate(float rate);

    // Picks among the enabled slots with data, in slot order, by value in [0, 1].
    void choose(float value);
    void start();
    void setPitch(float frequency);
    void fadeOut(int32_t samples);

    bool isPlaying() const;
    // Play counter of the chosen slot, 0 without one.
    int32_t age() const;
    float nextValue();
    // nextValue over a stretch, added into out; answers the index of the frame after
    // which the set was no longer playing (frames while it plays on).
    int32_t addTo(float* out, int32_t frames);

private:
    static bool isSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    SamplePlayer players[kSlotCount];
    bool enabled[kSlotCount] = {};
    int current = -1;
    bool fading = false;
    float fadeLevel = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeLeft = 0;
    float rateScale = 1.0f;
};
