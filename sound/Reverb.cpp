#include "sound/Reverb.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "sound/SampleRate.h"

namespace {

constexpr int32_t kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassLengths[] = {556, 441, 341, 225};
constexpr int32_t kStereoSpread = 23;
// Two seconds at 44100 Hz: enough for the longest tap (room size 1) up to kMaxRate.
constexpr int32_t kTapCapacity = 88200;
constexpr float kSilence = 1e-5f;
constexpr int32_t kQuietRun = 100;

int32_t capacityFor(int32_t length) {
    return static_cast<int32_t>(length * kMaxRate / kBaseRate) + 1;
}

}  // namespace

float Reverb::Comb::process(float input) {
    const float y = buffer[index];
    store = y * damp2 + store * damp1;
    buffer[index] = input + store * feedback;
    if (++index >= size) index = 0;
    return y;
}

float Reverb::Allpass::process(float input) {
    const float b = buffer[index];
    buffer[index] = input + b * feedback;
    if (++index >= size) index = 0;
    return b - input;
}

Reverb::Reverb() {
    size_t total = kTapCapacity;
    for (int k = 0; k < kCombs; ++k) total += capacityFor(kCombLengths[k]) + capacityFor(kCombLengths[k] + kStereoSpread);
    for (int k = 0; k < kAllpasses; ++k)
        total += capacityFor(kAllpassLengths[k]) + capacityFor(kAllpassLengths[k] + kStereoSpread);
    memory.assign(total, 0.0f);
    float* next = memory.data();
    auto take = [&next](int32_t length) { return std::exchange(next, next + capacityFor(length)); };
    for (int k = 0; k < kCombs; ++k) {
        combL[k].buffer = take(kCombLengths[k]);
        combR[k].buffer = take(kCombLengths[k] + kStereoSpread);
    }
    for (int k = 0; k < kAllpasses; ++k) {
        allpassL[k].buffer = take(kAllpassLengths[k]);
        allpassR[k].buffer = take(kAllpassLengths[k] + kStereoSpread);
    }
    early = next;
    sizeLines();
    // Until the instrument sets them: Freeverb's own start values.
    wet = 1.0f;
    setParameter(0, 0.5f);
    dry = 0.0f;
    setParameter(1, 0.5f);
    width = 1.0f;
    setParameter(2, 0.5f);
    update();
    mute();
}

void Reverb::sizeLines() {
    auto scaled = [this](int32_t length) {
        return std::max<int32_t>(1, static_cast<int32_t>(length * rateScale));
    };
    for (int k = 0; k < kCombs; ++k) {
        combL[k].size = scaled(kCombLengths[k]);
        combR[k].size = scaled(kCombLengths[k] + kStereoSpread);
    }
    for (int k = 0; k < kAllpasses; ++k) {
        allpassL[k].size = scaled(kAllpassLengths[k]);
        allpassR[k].size = scaled(kAllpassLengths[k] + kStereoSpread);
    }
    updateIdleAfter();
}

// An input reaches the outputs only after a tap and a comb delay, and the all-passes
// spread it further: a quiet output counts as the end of the tail only once that
// long has passed, or a short sound would lose its whole reverb.
void Reverb::updateIdleAfter() {
    int32_t longest = 0;
    for (int32_t size : tapSizes) longest = std::max(longest, size);
    int32_t comb = 0;
    for (const Comb& c : combR) comb = std::max(comb, c.size);
    int32_t spread = 0;
    for (const Allpass& a : allpassR) spread += a.size;
    idleAfter = kQuietRun + longest + comb + spread;
}

void Reverb::setSampleRate(double rate) {
    const double scale = supportedRate(rate) / kBaseRate;
    if (scale == rateScale) return;
    rateScale = scale;
    sizeLines();
    if (roomExtent > 0.0f) layoutTaps(roomExtent);
    const float k = lowpassK;
    lowpassK = -1.0f;
    setLowpass(k);
    update();
    mute();
}

float Reverb::scaledPole(float pole) const {
    if (rateScale == 1.0) return pole;
    return static_cast<float>(std::pow(static_cast<double>(pole), 1.0 / rateScale));
}

void Reverb::update() {
    wet1 = (width + 1.0f) * 0.5f * wet;
    wet2 = (1.0f - width) * 0.5f * wet;
    const float damp1 = scaledPole(damp);
    for (Comb* combs : {combL, combR})
        for (int k = 0; k < kCombs; ++k) {
            combs[k].feedback = roomSize;
            combs[k].damp1 = damp1;
            combs[k].damp2 = 1.0f - damp1;
        }
    inputGain = 0.015f;
}

// state = (m + K state) / (K + 1): a one-pole low-pass with pole K / (K + 1).
void Reverb::setLowpass(float k) {
    if (!(k >= 0.0f) || k == lowpassK) return;
    lowpassK = k;
    if (rateScale == 1.0) {
        lowpassCoef = k;
    } else {
        const float pole = scaledPole(k / (k + 1.0f));
        lowpassCoef = pole / (1.0f - pole);
    }
    lowpassGain = 1.0f / (lowpassCoef + 1.0f);
    lowpassState = 0.0f;
}

void Reverb::layoutTaps(float e) {
    const float d[kTaps] = {e - 0.422f * e, 0.422f * e, 0.63f * e - 0.283f * e,
                            0.283f * e,     0.354f * e - 0.12f * e, 0.12f * e};
    for (int k = 0; k < kTaps; ++k) {
        const double length = 2.0 * 147.0 * d[k] * rateScale;
        tapSizes[k] = std::clamp<int32_t>(static_cast<int32_t>(length), 2, kTapCapacity);
        tapGain[k] = d[k] >= 9.0f ? 2.4f / std::sqrt(d[k]) : 0.8f;
    }
    // The reflections start afresh: each tap is silent until the line has filled
    // up to its length again.
    std::fill_n(early, kTapCapacity, 0.0f);
    updateIdleAfter();
}

void Reverb::setParameter(int index, float value) {
    value = unitValue(value);
    switch (index) {
    case 0:
        if (value == feedbackParam) return;
        feedbackParam = value;
        roomSize = std::sqrt(std::sqrt(value)) * 0.235f + 0.75f;
        update();
        break;
    case 1: {
        const float d = 0.4f * value;
        if (d == damp) return;
        damp = d;
        setLowpass(value * 10.0f);
        update();
        break;
    }
    case 2: {
        roomSizeParam = value;
        earlyFeedback = 0.05f * value + 0.005f;
        const float e = 90.0f * value * value + 10.0f;
        if (e == roomExtent) return;
        roomExtent = e;
        layoutTaps(e);
        break;
    }
    case 3:
        earlyMix = value;
        earlyDry = 1.0f - value;
        break;
    case 4:
        if (value == width) return;
        width = value;
        update();
        break;
    case 5: {
        // Compared with the last value set, not with wet: a fresh reverb (wet 1) would
        // otherwise ignore a first Mix level of 0.5.
        if (value == mixParam) return;
        mixParam = value;
        dry = value <= 0.5f ? 1.0f : 1.0f - 2.0f * (value - 0.5f);
        wet = 2.0f * value / (value + 1.0f);
        dry = dry / (value + 1.0f);
        update();
        break;
    }
    default:
        break;
    }
}

float Reverb::getParameter(int index) const {
    switch (index) {
    case 0: return feedbackParam;
    case 1: return damp / 0.4f;
    case 2: return roomSizeParam;
    case 3: return earlyMix;
    case 4: return width;
    case 5: return wet / 2.0f;
    default: return 0.0f;
    }
}

void Reverb::mute() {
    std::fill(memory.begin(), memory.end(), 0.0f);
    for (Comb* combs : {combL, combR})
        for (int k = 0; k < kCombs; ++k) combs[k].store = 0.0f;
    lowpassState = 0.0f;
    earlyOut = 0.0f;
}

namespace {

// True when every input sample is +0 or -0; one pass without early exit.
bool allZero(const float* inL, const float* inR, int32_t frames, int32_t stride) {
    uint32_t bits = 0;
    for (int32_t n = 0; n < frames * stride; n += stride)
        bits |= (std::bit_cast<uint32_t>(inL[n]) | std::bit_cast<uint32_t>(inR[n])) & 0x7FFFFFFFu;
    return bits == 0;
}

}  // namespace

void Reverb::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                     int32_t stride) {
    if (silentRun >= idleAfter && allZero(inL, inR, frames, stride)) {
        for (int32_t n = 0; n < frames * stride; n += stride) outL[n] = outR[n] = 0.0f;
        return;
    }
    for (int32_t n = 0; n < frames; ++n, inL += stride, inR += stride, outL += stride, outR += stride) {
        const float xL = *inL, xR = *inR;
        if (xL != 0.0f || xR != 0.0f) silentRun = 0;
        if (silentRun >= idleAfter) {
            *outL = *outR = 0.0f;
            continue;
        }
        const float m = xL + xR;
        lowpassState = (m + lowpassCoef * lowpassState) * lowpassGain;

        const float t = lowpassState + earlyFeedback * earlyOut;
        if (++earlyWrite >= kTapCapacity) earlyWrite = 0;
        early[earlyWrite] = t;
        float sum = 0.0f;
        for (int k = 0; k < kTaps; ++k) {
            int32_t read = earlyWrite - (tapSizes[k] - 1);
            if (read < 0) read += kTapCapacity;
            sum += early[read] * tapGain[k];
        }
        earlyOut = earlyMix * sum;

        const float c = (m * earlyDry + earlyOut) * inputGain;
        float a = 0.0f, b = 0.0f;
        for (int k = 0; k < kCombs; ++k) {
            a += combL[k].process(c);
            b += combR[k].process(c);
        }
        for (int k = 0; k < kAllpasses; ++k) {
            a = allpassL[k].process(a);
            b = allpassR[k].process(b);
        }
        const float early = 0.2f * earlyOut;
        const float yL = early + xL * dry + a * wet1 + b * wet2;
        const float yR = early + xR * dry + b * wet1 + a * wet2;
        *outL = yL;
        *outR = yR;
        if (std::fabs(yL) < kSilence && std::fabs(yR) < kSilence) ++silentRun;
    }
}
