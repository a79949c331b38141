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
    // render for count sweeps, each into its row. The ramps of several sweeps run
    // side by side, so that the processor overlaps their chains of additions; each
    // sweep adds the same steps in the same order as render.
    static void renderSideBySide(FilterSweep* const* sweeps, float* const* rows, int count, int32_t frames);

    // False while step would still move the value.
    bool settled() const { return rampLength(1) == 0; }
    float value() const { return current; }

private:
    // The frames of the next `frames` over which the value moves.
    int32_t rampLength(int32_t frames) const;

    int32_t counter = 0;
    int32_t steps = 0;
    float increment = 0.0f;
    float current = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    float time = 0.0f;
    float rate = 44100.0f;
    float trigger = 0.0f;
};
