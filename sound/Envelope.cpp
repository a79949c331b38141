/*
 * Scales a voice's samples by a level that moves in straight lines through attack, decay, hold and
 * release. setup turns times into sample counts and steps, start begins a note at level 0, then
 * step moves one sample or apply a whole stretch. Both work on the same stage, stageCount and
 * level, and add the same steps in the same order, so their rounding agrees.
 */
#include "sound/Envelope.h"

#include <algorithm>
#include <cmath>

Envelope::Envelope() { setup(0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }

// Leaves stage, level and counters alone, so start has to follow for a new note. A changed
// sampleRate takes effect at the next setup.
void Envelope::setup(float attackMs, float decayMs, float holdSamples_, float sustain_,
                     float releaseMs) {
    if (releaseMs < 0.5f) releaseMs = 0.5f;
    sustain = sustain_;
    // The product rate x ms is formed first, then scaled to seconds.
    attackSamples = static_cast<int32_t>(sampleRate * attackMs * 0.001);
    decaySamples = static_cast<int32_t>(sampleRate * decayMs * 0.001);
    if (sustain <= 0.001f) {
        holdSamples = 1;
        releaseSamples = 1;
    } else {
        holdSamples = static_cast<int32_t>(holdSamples_);
        releaseSamples = static_cast<int32_t>(sampleRate * releaseMs * 0.001);
    }
    attackStep = attackSamples != 0 ? 1.0f / attackSamples : 1.0f;
    decayStep = decaySamples != 0 ? (1.0f - sustain) / decaySamples : 1.0f;
    releaseStep = releaseSamples != 0 ? sustain / releaseSamples : 1.0f;
}

void Envelope::start() {
    stageCount = 0;
    age = 0;
    stage = Attack;
    level = 0.0f;
}

void Envelope::switchOff() {
    stage = Off;
    age = 0;
}

void Envelope::fastRelease(int32_t n) {
    stage = Release;
    // stageCount is not reset, so the limit is counted from where it stands: at 500 with n = 1000
    // it becomes 1500. n is a divisor below and must not be 0.
    releaseSamples = stageCount + n;
    releaseStep = level / n;
}

float Envelope::step(float x) {
    switch (stage) {
    case Attack:
        if (stageCount < attackSamples) {
            level += attackStep;
            break;
        }
        stageCount = 0;
        stage = Decay;
        // The fall-through subtracts decayStep at once, so this sample comes out at the peak: with
        // a step of 0.25, 1.25 - 0.25 = 1.
        level = 1.0f + decayStep;
        [[fallthrough]];
    case Decay:
        level -= decayStep;
        if (stageCount >= decaySamples) {
            stageCount = 0;
            stage = Hold;
            // Without a decay the level still stands at 1 here and has to jump to sustain.
            if (decaySamples == 0) level = sustain;
        }
        break;
    case Hold:
        if (stageCount >= holdSamples) {
            stageCount = 0;
            stage = Release;
        }
        break;
    case Release:
        level -= releaseStep;
        if (stageCount >= releaseSamples) {
            stage = Off;
            stageCount = 0;
            age = 0;
            return level * x;
        }
        break;
    default:
        level = 0.0f;
        return 0.0f;
    }
    ++age;
    ++stageCount;
    return level * x;
}

void Envelope::stageRamp(int32_t& limit, float& slope) const {
    switch (stage) {
    case Attack: limit = attackSamples; slope = attackStep; break;
    case Decay: limit = decaySamples; slope = -decayStep; break;
    case Hold: limit = holdSamples; slope = 0.0f; break;
    default: limit = releaseSamples; slope = -releaseStep; break;
    }
}

int32_t Envelope::apply(float* x, int32_t frames) {
    int32_t n = 0;
    while (n < frames) {
        if (stage == Off) {
            for (int32_t k = n; k < frames; ++k) x[k] = 0.0f;
            // n is one past the frame that ended the release: if frame 9 did, n is 10 and the
            // answer 9.
            return n == 0 ? 0 : n - 1;
        }
        // Frames before the stage's last: the level moves by a fixed step each.
        int32_t limit;
        float slope;
        stageRamp(limit, slope);
        const int32_t ramp = limit > stageCount ? std::min(limit - stageCount, frames - n) : 0;
        float l = level;
        if (slope == 0.0f) {
            for (int32_t k = n; k < n + ramp; ++k) x[k] *= l;
        } else {
            for (int32_t k = n; k < n + ramp; ++k) {
                l += slope;
                x[k] *= l;
            }
        }
        level = l;
        stageCount += ramp;
        age += ramp;
        n += ramp;
        if (n < frames) {
            x[n] = step(x[n]);
            ++n;
        }
    }
    return stage == Off ? frames - 1 : frames;
}

// A NaN level is left to apply: which NaN a product keeps may depend on the operands' order.
bool Envelope::holdsFor(int32_t frames, float& held) const {
    if (stage == Off || std::isnan(level)) return false;
    int32_t limit;
    float slope;
    stageRamp(limit, slope);
    // The frame that finds stageCount at limit changes stage, so with limit 100 and stageCount 36
    // the level holds for 64 frames, not 65.
    if (slope != 0.0f || int64_t{limit} - stageCount < frames) return false;
    held = level;
    return true;
}
