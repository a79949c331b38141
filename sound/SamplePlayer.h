// Plays one slot's sample for one voice: a position into the shared data that
// moves by a pitch-dependent step per output sample, with linear interpolation.
#pragma once

#include <cstdint>

#include "sound/SampleData.h"

class SamplePlayer {
public:
    // 1/441: at 44100 Hz, note 48 (441 Hz) plays the sample at its recorded speed.
    static constexpr float kStepPerHertz = 0.0022675737f;

    // Takes new (or no) data and stops, so nothing keeps reading the data it had.
    void setData(const SampleData* sample);
    const SampleData* getData() const { return data; }

    void start();
    void stop();
    // rateScale = 44100 / output rate, so the sample stays in tune at any rate.
    void setPitch(float frequency, float rateScale);

    // True while the position lies inside the data.
    bool hasNext() const { return data != nullptr && position >= 0.0 && position < frames; }
    // The value at the position, times the gain, then one step on. Only after hasNext.
    float nextValue();
    // nextValue added into out while the sample plays, at most count times; answers
    // how many values were added.
    int32_t addTo(float* out, int32_t count);

    bool isPlaying() const { return playing; }
    // Output samples since the last start: the voice's age for stealing.
    int32_t getCounter() const { return counter; }

    void setPitchFactor(float factor) { pitchFactor = factor; }
    float getPitchFactor() const { return pitchFactor; }
    void setGain(float value) { gain = value; }
    float getGain() const { return gain; }

private:
    const SampleData* data = nullptr;
    int32_t frames = 0;
    double position = 1.0;
    float increment = 0.0f;
    int32_t counter = 0;
    bool playing = false;
    float pitchFactor = 1.0f;
    float gain = 1.0f;
};
