#include "sound/StereoChorus.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <cmath>

#include "sound/FloatGuard.h"
#include "sound/SampleRate.h"

namespace {

constexpr int kSineSize = 1024;
constexpr double kMaxDelaySeconds = 0.05;
// Frames whose read positions are computed ahead in one go.
constexpr int32_t kChunk = 64;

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

// Between two neighbouring line values; the last value's neighbour is the first.
float readLine(const float* line, float pos, int32_t length) {
    const int32_t i = static_cast<int32_t>(pos);
    const float f = pos - i;
    const int32_t j = i >= length - 1 ? 0 : i + 1;
    return flushDenormal((1.0f - f) * line[i] + f * line[j]);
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

// The frames from the first one on that bypass the chorus, up to the first that does
// not: their inputs go to the outputs as they are. Answers how many.
int32_t StereoChorus::passThrough(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
    int32_t n = 0;
    if (volume < 0.001f) {
        n = frames;
        bool heard = false;
        for (int32_t k = 0; k < n; ++k) heard |= inL[k] != 0.0f || inR[k] != 0.0f;
        if (heard) silentRun = 0;
    } else if (silentRun > 4000) {
        while (n < frames && inL[n] == 0.0f && inR[n] == 0.0f) ++n;
        // The first sound after the silence wakes the chorus at its own frame.
        if (n < frames) silentRun = 0;
    }
    for (int32_t k = 0; k < n; ++k) {
        outL[k] += inL[k];
        outR[k] += inR[k];
    }
    if (n > 0 && buffersDirty) {
        clear();
        buffersDirty = false;
    }
    return n;
}

void StereoChorus::addTo(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
    for (int32_t n = 0; n < frames;) {
        n += passThrough(inL + n, inR + n, outL + n, outR + n, frames - n);
        if (n == frames) break;
        // The silent run grows by at most one a frame, so the next 4001 - silentRun
        // frames cannot bypass.
        const int32_t run = std::min(frames - n, 4001 - silentRun);
        runActive(inL + n, inR + n, outL + n, outR + n, run);
        n += run;
    }
}

// positions[0] is the read position of the next frame, positions[k] the one of the
// frame after that once the write index has moved on k times (at most kChunk). Only
// the LFO phase is a chain from frame to frame; the rest is computed for all frames
// side by side.
void StereoChorus::sweepReadPositions(Side& side, int32_t frames, float* positions) const {
    float phases[kChunk];
    float phase = side.lfoPhase;
    for (int32_t k = 0; k < frames; ++k) {
        phase += side.lfoStep;
        if (phase > side.sweep) phase -= side.sweep;
        phases[k] = phase;
    }
    side.lfoPhase = phase;
    positions[0] = side.readPos;
    const float sweep = static_cast<float>(side.sweep);
    const float scale = side.lfoScale;
    const int32_t length = bufferLength;
    const float lengthF = static_cast<float>(length);
    for (int32_t k = 0; k < frames; ++k) {
        const float x = phases[k] * scale;
        const int32_t j = static_cast<int32_t>(x);
        const float g = x - j;
        const float lfo = (1.0f - g) * sine[j & (kSineSize - 1)] + g * sine[(j + 1) & (kSineSize - 1)];
        const int32_t w = writeIndex + k + 1;
        float pos = (w >= length ? w - length : w) - sweep * lfo - 1.0f;
        // The LFO lies in 0..1 and the sweep is at most a line, so the position is at
        // most a line and a frame behind and never a whole line ahead: two additions
        // and one subtraction do what adding or subtracting lines until it fits would.
        pos = pos < 0.0f ? pos + lengthF : pos;
        pos = pos < 0.0f ? pos + lengthF : pos;
        pos = pos >= lengthF ? pos - lengthF : pos;
        positions[k + 1] = pos;
    }
    side.readPos = positions[frames];
}

// Frames that do not bypass, with the state in locals.
void StereoChorus::runActive(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
    buffersDirty = true;
    float* lineL = left.buffer.data();
    float* lineR = right.buffer.data();
    const int32_t length = bufferLength;
    const float feedL = left.feedback, feedR = right.feedback, cross = width, gain = volume;
    int32_t silent = silentRun;
    int32_t w = writeIndex;
    for (int32_t done = 0; done < frames; done += kChunk) {
        const int32_t chunk = std::min(frames - done, kChunk);
        float posL[kChunk + 1], posR[kChunk + 1];
        sweepReadPositions(left, chunk, posL);
        sweepReadPositions(right, chunk, posR);
        for (int32_t k = 0; k < chunk; ++k) {
            const int32_t n = done + k;
            const float xL = inL[n], xR = inR[n];
            if (xL != 0.0f || xR != 0.0f) silent = 0;
            const float dL = readLine(lineL, posL[k], length);
            const float dR = readLine(lineR, posR[k], length);
            lineL[w] = flushDenormal(xL + dL * feedL + dR * cross);
            lineR[w] = flushDenormal(xR + dR * feedR + dL * cross);
            const float yL = xL - dL * gain;
            const float yR = xR - dR * gain;
            outL[n] += yL;
            outR[n] += yR;
            if (++w >= length) w = 0;
            if (yL == 0.0f && yR == 0.0f) ++silent;
        }
        writeIndex = w;
    }
    silentRun = silent;
}
