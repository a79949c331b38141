#include "sound/FilterSweep.h"

#include <algorithm>

#include "sound/SampleRate.h"

FilterSweep::FilterSweep() { setup(0.2f, 0.8f, 0.5f, 0.9f); }

void FilterSweep::setSampleRate(double rate_) { rate = static_cast<float>(supportedRate(rate_)); }

void FilterSweep::setup(float from_, float to_, float time_, float trigger_) {
    from = from_;
    to = to_;
    time = time_;
    trigger = trigger_;
    steps = static_cast<int32_t>(time * rate);
    if (steps != 0) increment = (to - from) / steps;
    value = from;
    counter = 0;
}

float FilterSweep::step() {
    if (trigger > 0.5f && counter < steps) {
        value += increment;
        ++counter;
    }
    return value;
}

void FilterSweep::render(float* values, int32_t frames) {
    int32_t n = 0;
    if (trigger > 0.5f) {
        const int32_t ramp = steps > counter ? std::min(steps - counter, frames) : 0;
        float v = value;
        for (; n < ramp; ++n) values[n] = v += increment;
        value = v;
        counter += ramp;
    }
    for (; n < frames; ++n) values[n] = value;
}
