// A linear ramp of the filter's cutoff parameter, started with every note.
#pragma once

#include <cstdint>

class FilterSweep {
public:
    FilterSweep();

    // The sweep time stays the same in seconds whatever the rate.
    void setSampleRate(double rate);
    void setup(float from, float to, float time, float trigger);
    float step();
    // step over a stretch, each value into values.
    void render(float* values, int32_t frames);

private:
    int32_t counter = 0;
    int32_t steps = 0;
    float increment = 0.0f;
    float value = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    float time = 0.0f;
    float rate = 44100.0f;
    float trigger = 0.0f;
};
