#include "sound/StereoChorus.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <cmath>

#include "sound/FloatGuard.h"
#include "sound/SampleRate.h"

namespace {

constexpr int kSineSize = 1024;
constexpr double kMaxDelaySeconds = 0.05;

struct SineTable {
    float sine[kSineSize];
    SineTable() {
        for (int k = 0; k < kSineSize; ++k)
            sine[k] = static_cast<float>((std::sin(k * 0.0061359232421875) + 1.0) * 0.5);
    }
};

const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

}  // namespace

StereoChorus::StereoChorus() : sine(sineTable().sine) {
    const size_t capacity = static_cast<size_t>(kMaxRate * kMaxDelaySeconds) + 1;
    left.buffer.assign(capacity, 0.0f);
    right.buffer.assign(capacity, 0.0f);
}

void StereoChorus::setSampleRate(double rate) {
    const float r = static_cast<float>(supportedRate(rate));
    if (r == sampleRate) return;
    sampleRate = r;
    bufferLength = static_cast<int32_t>(sampleRate * kMaxDelaySeconds);
    writeIndex = 0;
    for (Side* side : {&left, &right}) {
        side->readPos = 0.0f;
        side->lfoPhase = 0.0f;
        setDepth(*side, side->depth);
    }
    clear();
}

void StereoChorus::setDepth(Side& side, float value) {
    side.depth = std::max(value, 0.01f);
    side.sweep = static_cast<int32_t>(bufferLength * side.depth);
    side.lfoScale = static_cast<float>(kSineSize) / side.sweep;
    setFreq(side, side.freq);
}

// One LFO cycle every sampleRate / (4 x freq x depth) samples.
void StereoChorus::setFreq(Side& side, float value) {
    side.freq = value;
    side.lfoStep = side.sweep / sampleRate * value * 4.0f * side.depth;
}

bool StereoChorus::setParameter(int index, float value) {
    value = unitValue(value);
    switch (index) {
    case 0: volume = value; break;
    case 1: setDepth(left, value); break;
    case 2: setFreq(left, value); break;
    case 3: left.feedback = value * 0.5f; break;
    case 4: setDepth(right, value); break;
    case 5: setFreq(right, value); break;
    case 6: right.feedback = value * 0.5f; break;
    case 7: width = value * 0.47f; break;
    default: return false;
    }
    return true;
}

void StereoChorus::clear() {
    std::fill(left.buffer.begin(), left.buffer.end(), 0.0f);
    std::fill(right.buffer.begin(), right.buffer.end(), 0.0f);
}

float StereoChorus::read(const Side& side) const {
    const int32_t i = static_cast<int32_t>(side.readPos);
    const float f = side.readPos - i;
    const int32_t j = i >= bufferLength - 1 ? 0 : i + 1;
    return flushDenormal((1.0f - f) * side.buffer[i] + f * side.buffer[j]);
}

void StereoChorus::advance(Side& side) {
    side.lfoPhase += side.lfoStep;
    if (side.lfoPhase > side.sweep) side.lfoPhase -= side.sweep;
    const float x = side.lfoPhase * side.lfoScale;
    const int32_t j = static_cast<int32_t>(x);
    const float g = x - j;
    const float lfo = (1.0f - g) * sine[j & (kSineSize - 1)] + g * sine[(j + 1) & (kSineSize - 1)];
    float pos = writeIndex - side.sweep * lfo - 1.0f;
    // At full depth the read position may lie a whole line behind the write position.
    while (pos < 0.0f) pos += bufferLength;
    while (pos >= bufferLength) pos -= bufferLength;
    side.readPos = pos;
}

void StereoChorus::step() {
    if (inL != 0.0f || inR != 0.0f) silentRun = 0;
    outL = inL;
    outR = inR;
    inL = inR = 0.0f;
    if (bypassed()) {
        if (buffersDirty) {
            clear();
            buffersDirty = false;
        }
        return;
    }
    buffersDirty = true;

    const float dL = read(left);
    const float dR = read(right);
    left.buffer[writeIndex] = flushDenormal(outL + dL * left.feedback + dR * width);
    right.buffer[writeIndex] = flushDenormal(outR + dR * right.feedback + dL * width);
    outL -= dL * volume;
    outR -= dR * volume;
    if (++writeIndex >= bufferLength) writeIndex = 0;
    advance(left);
    advance(right);
    if (outL == 0.0f && outR == 0.0f) ++silentRun;
}
