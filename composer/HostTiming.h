// What the composer and the player take from the host's time record: whether a
// bar length can be derived from it, and that length. Zero, negative, absurd or
// non-finite tempo, rate, meter or position compose nothing until the host sends
// sane values again.
#pragma once

#include <cmath>

#include "platform/vst/VstAbi.h"

namespace hostTiming {

constexpr double kSlowestTempo = 1.0;
constexpr double kFastestTempo = 999.0;
constexpr double kLowestRate = 8000.0;
constexpr double kHighestRate = 384000.0;
constexpr int kLongestMeter = 64;
constexpr double kFarthestPosition = 1.0e7;  // quarter notes

inline bool isUsable(const vst::VstTimeInfo& time) {
    return std::isfinite(time.tempo) && time.tempo >= kSlowestTempo && time.tempo <= kFastestTempo &&
           std::isfinite(time.sampleRate) && time.sampleRate >= kLowestRate && time.sampleRate <= kHighestRate &&
           time.timeSigNumerator >= 1 && time.timeSigNumerator <= kLongestMeter && std::isfinite(time.ppqPos) &&
           std::fabs(time.ppqPos) < kFarthestPosition;
}

// timeSigNumerator quarter notes, whatever the denominator.
inline double samplesPerBar(const vst::VstTimeInfo& time) {
    return time.timeSigNumerator * 60.0 * time.sampleRate / time.tempo;
}

}  // namespace hostTiming
