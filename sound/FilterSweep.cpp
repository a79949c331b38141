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
    current = from;
    counter = 0;
}

float FilterSweep::step() {
    if (trigger > 0.5f && counter < steps) {
        current += increment;
        ++counter;
    }
    return current;
}

int32_t FilterSweep::rampLength(int32_t frames) const {
    return trigger > 0.5f && steps > counter ? std::min(steps - counter, frames) : 0;
}

void FilterSweep::render(float* values, int32_t frames) {
    const int32_t ramp = rampLength(frames);
    float v = current;
    for (int32_t n = 0; n < ramp; ++n) values[n] = v += increment;
    current = v;
    counter += ramp;
    std::fill(values + ramp, values + frames, current);
}

namespace {

// L chains of additions, one a lane, each value into its row.
template <int L>
void rampSideBySide(float* const* rows, float* v, const float* step, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n)
        for (int l = 0; l < L; ++l) rows[l][n] = v[l] += step[l];
}

// rampSideBySide for `lanes` chains, at most L.
template <int L>
void rampLanes(int lanes, float* const* rows, float* v, const float* step, int32_t frames) {
    if (lanes == L) rampSideBySide<L>(rows, v, step, frames);
    else if constexpr (L > 1) rampLanes<L - 1>(lanes, rows, v, step, frames);
}

}  // namespace

void FilterSweep::renderSideBySide(FilterSweep* const* sweeps, float* const* rows, int count, int32_t frames) {
    // Eight chains at once cover the latency of an addition. They run together
    // over the frames where all of them still move; the rest of each ramp, as short
    // as the frames left after the earliest end (ramps end once a note), runs alone.
    constexpr int kLanes = 8;
    int next = 0;
    while (next < count) {
        FilterSweep* group[kLanes];
        float* row[kLanes];
        float v[kLanes], step[kLanes];
        int used = 0;
        int32_t together = frames;
        for (; next < count && used < kLanes; ++next) {
            FilterSweep& s = *sweeps[next];
            const int32_t ramp = s.rampLength(frames);
            if (ramp == 0) {
                s.render(rows[next], frames);
                continue;
            }
            together = std::min(together, ramp);
            group[used] = &s, row[used] = rows[next], v[used] = s.current, step[used] = s.increment;
            ++used;
        }
        rampLanes<kLanes>(used, row, v, step, together);
        for (int l = 0; l < used; ++l) {
            group[l]->current = v[l];
            group[l]->counter += together;
            group[l]->render(row[l] + together, frames - together);
        }
    }
}
