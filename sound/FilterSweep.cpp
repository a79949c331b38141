#include "sound/FilterSweep.h"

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
