// The sample rates the sound engine supports. Every part is tuned for kBaseRate and
// scales its constants by rate / kBaseRate; delay lines are sized once for kMaxRate.
#pragma once

constexpr double kBaseRate = 44100.0;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 192000.0;

// A host rate reduced to the supported range; anything that is not a rate means 44100.
inline double supportedRate(double rate) {
    if (!(rate > 0.0)) return kBaseRate;
    if (rate < kMinRate) return kMinRate;
    return rate > kMaxRate ? kMaxRate : rate;
}
