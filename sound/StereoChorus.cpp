#include "sound/StereoChorus.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "sound/FilterLanes.h"
#include "sound/FloatGuard.h"
#include "sound/SampleRate.h"

namespace {

constexpr int kSineSize = 1024;
constexpr double kMaxDelaySeconds = 0.05;
// Frames whose read positions are computed ahead in one go.
constexpr int32_t kChunk = 256;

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

StereoChorus::StereoChorus() : sine(sineTable().sine), wide(FilterLanes::widest() >= 8) {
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

// Eight lanes are the widest where the processor has AVX2.
void StereoChorus::setWide(bool on) { wide = on && FilterLanes::widest() >= 8; }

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
        int heard = 0;
        for (int32_t k = 0; k < n; ++k) heard |= (inL[k] != 0.0f) | (inR[k] != 0.0f);
        if (heard != 0) silentRun = 0;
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

// The read position after the LFO has moved on to `phase` and the write index to w.
float StereoChorus::readPosition(const Side& side, float phase, int32_t w) const {
    const float x = phase * side.lfoScale;
    const int32_t j = static_cast<int32_t>(x);
    const float g = x - j;
    const float lfo = (1.0f - g) * sine[j & (kSineSize - 1)] + g * sine[(j + 1) & (kSineSize - 1)];
    float pos = w - side.sweep * lfo - 1.0f;
    // The LFO lies in 0..1 and the sweep is at most a line, so the position is at most a
    // line and a frame behind and never ahead: two additions do what adding lines until
    // it fits would, and the subtraction takes back one that rounded up to a whole line.
    pos = pos < 0.0f ? pos + bufferLength : pos;
    pos = pos < 0.0f ? pos + bufferLength : pos;
    return pos >= bufferLength ? pos - bufferLength : pos;
}

namespace {

// readPosition for eight frames at once (frame k after the LFO has moved on to
// phases[k] and the write index to writeIndex + k + 1); answers how many frames it did,
// a multiple of eight.
[[gnu::target("avx2")]] int32_t readPositionsAvx2(const float* sine, const float* phases, int32_t frames,
                                                  float lfoScale, int32_t sweep, int32_t writeIndex,
                                                  int32_t length, float* positions) {
    const __m256 scale = _mm256_set1_ps(lfoScale), sweepF = _mm256_set1_ps(static_cast<float>(sweep));
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 lengthF = _mm256_set1_ps(static_cast<float>(length));
    const __m256i tableMask = _mm256_set1_epi32(kSineSize - 1), oneI = _mm256_set1_epi32(1);
    const __m256i lengthI = _mm256_set1_epi32(length), lastI = _mm256_set1_epi32(length - 1);
    const __m256i lane = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    int32_t k = 0;
    for (; k + 8 <= frames; k += 8) {
        const __m256 x = _mm256_mul_ps(_mm256_loadu_ps(phases + k), scale);
        const __m256i j = _mm256_cvttps_epi32(x);
        const __m256 g = _mm256_sub_ps(x, _mm256_cvtepi32_ps(j));
        const __m256 a = _mm256_i32gather_ps(sine, _mm256_and_si256(j, tableMask), 4);
        const __m256 b = _mm256_i32gather_ps(sine, _mm256_and_si256(_mm256_add_epi32(j, oneI), tableMask), 4);
        const __m256 lfo = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, g), a), _mm256_mul_ps(g, b));
        __m256i w = _mm256_add_epi32(_mm256_set1_epi32(writeIndex + k), lane);
        w = _mm256_sub_epi32(w, _mm256_and_si256(_mm256_cmpgt_epi32(w, lastI), lengthI));
        __m256 pos = _mm256_sub_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(w), _mm256_mul_ps(sweepF, lfo)), one);
        // Only a position that fell below 0 can need a whole line added or taken back.
        const __m256 below = _mm256_cmp_ps(pos, zero, _CMP_LT_OQ);
        if (!_mm256_testz_ps(below, below)) {
            pos = _mm256_blendv_ps(pos, _mm256_add_ps(pos, lengthF), below);
            pos = _mm256_blendv_ps(pos, _mm256_add_ps(pos, lengthF), _mm256_cmp_ps(pos, zero, _CMP_LT_OQ));
            pos = _mm256_blendv_ps(pos, _mm256_sub_ps(pos, lengthF), _mm256_cmp_ps(pos, lengthF, _CMP_GE_OQ));
        }
        _mm256_storeu_ps(positions + k, pos);
    }
    return k;
}

}  // namespace

// posL[0] and posR[0] are the read positions of the next frame, [k] the ones of the
// frame after that once the write index has moved on k times (at most kChunk). Only
// the LFO phases are chains from frame to frame, and the two sides' run together.
void StereoChorus::sweepReadPositions(int32_t frames, float* posL, float* posR) {
    float phasesL[kChunk], phasesR[kChunk];
    float phaseL = left.lfoPhase, phaseR = right.lfoPhase;
    const float stepL = left.lfoStep, stepR = right.lfoStep;
    bool wrapped = true;
    if (wide) {
        // A phase never falls between wraps, so where neither side's last phase has
        // passed its sweep no frame wraps. The wraps are rare: only then are the chains
        // run again with the test.
#pragma GCC unroll 4
        for (int32_t k = 0; k < frames; ++k) {
            phaseL += stepL;
            phasesL[k] = phaseL;
            phaseR += stepR;
            phasesR[k] = phaseR;
        }
        wrapped = phaseL > left.sweep || phaseR > right.sweep;
    }
    if (wrapped) {
        phaseL = left.lfoPhase;
        phaseR = right.lfoPhase;
        for (int32_t k = 0; k < frames; ++k) {
            phaseL += stepL;
            if (phaseL > left.sweep) phaseL -= left.sweep;
            phasesL[k] = phaseL;
            phaseR += stepR;
            if (phaseR > right.sweep) phaseR -= right.sweep;
            phasesR[k] = phaseR;
        }
    }
    left.lfoPhase = phaseL;
    right.lfoPhase = phaseR;
    readPositions(left, phasesL, frames, posL);
    readPositions(right, phasesR, frames, posR);
}

void StereoChorus::readPositions(Side& side, const float* phases, int32_t frames, float* positions) const {
    positions[0] = side.readPos;
    int32_t k = 0;
    if (wide)
        k = readPositionsAvx2(sine, phases, frames, side.lfoScale, side.sweep, writeIndex, bufferLength,
                              positions + 1);
    for (; k < frames; ++k) {
        const int32_t w = writeIndex + k + 1;
        positions[k + 1] = readPosition(side, phases[k], w >= bufferLength ? w - bufferLength : w);
    }
    side.readPos = positions[frames];
}

namespace {

struct Gains {
    float feedL, feedR, cross, volume;
};

[[gnu::target("avx2")]] __m256 flushDenormals(__m256 x) {
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i exponent = _mm256_and_si256(bits, _mm256_set1_epi32(0x7F800000));
    return _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(exponent, _mm256_setzero_si256())), x);
}

// What eight positions read: the low neighbours i, the high ones j (slot 0 after the
// last slot) and the fractions f between them.
struct EightReads {
    __m256i i, j;
    __m256 f;
};

[[gnu::target("avx2"), gnu::always_inline]] inline EightReads eightReads(__m256 pos, int32_t length) {
    const __m256i i = _mm256_cvttps_epi32(pos);
    const __m256i j = _mm256_andnot_si256(_mm256_cmpgt_epi32(i, _mm256_set1_epi32(length - 2)),
                                          _mm256_add_epi32(i, _mm256_set1_epi32(1)));
    return {i, j, _mm256_sub_ps(pos, _mm256_cvtepi32_ps(i))};
}

// Lanes whose low neighbour lies in slots w - 1 .. w + 7, so that one of the two
// neighbours is among the eight slots from w on (w > 0: at w = 0 the last slot's high
// neighbour would be one too).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i hits(__m256i i, __m256i before) {
    const __m256i t = _mm256_sub_epi32(i, before);
    return _mm256_cmpeq_epi32(_mm256_min_epu32(t, _mm256_set1_epi32(8)), t);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 readEight(const float* line, const EightReads& r) {
    const __m256 a = _mm256_i32gather_ps(line, r.i, 4);
    const __m256 b = _mm256_i32gather_ps(line, r.j, 4);
    return flushDenormals(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), r.f), a), _mm256_mul_ps(r.f, b)));
}

// Eight frames at once, writing slots w..w+7 (the caller makes sure that w > 0 and that
// they do not wrap), where no frame reads a slot an earlier one of them writes. Answers
// the silent run after them, or -1 with nothing done where the frames depend on each
// other.
[[gnu::target("avx2"), gnu::always_inline]] inline int32_t eightFrames(float* lineL, float* lineR, int32_t length,
                                                                        int32_t w, const float* posL,
                                                                        const float* posR, const float* inL,
                                                                        const float* inR, float* outL, float* outR,
                                                                        Gains gains, int32_t silent) {
    const EightReads readsL = eightReads(_mm256_loadu_ps(posL), length);
    const EightReads readsR = eightReads(_mm256_loadu_ps(posR), length);
    const __m256i before = _mm256_set1_epi32(w - 1);
    const __m256i hit = _mm256_or_si256(hits(readsL.i, before), hits(readsR.i, before));
    if (!_mm256_testz_si256(hit, hit)) return -1;
    const __m256 dL = readEight(lineL, readsL), dR = readEight(lineR, readsR);
    const __m256 xL = _mm256_loadu_ps(inL), xR = _mm256_loadu_ps(inR);
    const __m256 cross = _mm256_set1_ps(gains.cross), volume = _mm256_set1_ps(gains.volume);
    const __m256 wL = _mm256_add_ps(_mm256_add_ps(xL, _mm256_mul_ps(dL, _mm256_set1_ps(gains.feedL))),
                                    _mm256_mul_ps(dR, cross));
    const __m256 wR = _mm256_add_ps(_mm256_add_ps(xR, _mm256_mul_ps(dR, _mm256_set1_ps(gains.feedR))),
                                    _mm256_mul_ps(dL, cross));
    _mm256_storeu_ps(lineL + w, flushDenormals(wL));
    _mm256_storeu_ps(lineR + w, flushDenormals(wR));
    const __m256 yL = _mm256_sub_ps(xL, _mm256_mul_ps(dL, volume));
    const __m256 yR = _mm256_sub_ps(xR, _mm256_mul_ps(dR, volume));
    _mm256_storeu_ps(outL, _mm256_add_ps(_mm256_loadu_ps(outL), yL));
    _mm256_storeu_ps(outR, _mm256_add_ps(_mm256_loadu_ps(outR), yR));
    // As frame by frame: an input that is not 0 restarts the count, an exactly silent
    // output counts.
    const __m256 zero = _mm256_setzero_ps();
    const unsigned heard = _mm256_movemask_ps(
        _mm256_or_ps(_mm256_cmp_ps(xL, zero, _CMP_NEQ_UQ), _mm256_cmp_ps(xR, zero, _CMP_NEQ_UQ)));
    const unsigned quiet = _mm256_movemask_ps(
        _mm256_and_ps(_mm256_cmp_ps(yL, zero, _CMP_EQ_OQ), _mm256_cmp_ps(yR, zero, _CMP_EQ_OQ)));
    if (heard == 0) return silent + __builtin_popcount(quiet);
    return __builtin_popcount(quiet >> (31 - __builtin_clz(heard)));
}

// eightFrames over as many groups of eight as go without wrapping the write index
// or a frame reading what one before it writes; answers how many frames that was. The
// eight frames from slot 0 on go frame by frame.
[[gnu::target("avx2")]] int32_t eightFramesRun(float* lineL, float* lineR, int32_t length, int32_t w,
                                               const float* posL, const float* posR, const float* inL,
                                               const float* inR, float* outL, float* outR, int32_t frames,
                                               Gains gains, int32_t& silent) {
    if (w == 0) return 0;
    int32_t k = 0;
    for (; k + 8 <= frames && w + k + 8 <= length; k += 8) {
        const int32_t after = eightFrames(lineL, lineR, length, w + k, posL + k, posR + k, inL + k, inR + k,
                                          outL + k, outR + k, gains, silent);
        if (after < 0) break;
        silent = after;
    }
    return k;
}

[[gnu::target("avx2")]] __m128 flushDenormals(__m128 x) {
    const __m128i bits = _mm_castps_si128(x);
    const __m128i exponent = _mm_and_si128(bits, _mm_set1_epi32(0x7F800000));
    return _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128())), x);
}

[[gnu::target("avx2")]] __m128 pair(const float* left, const float* right) {
    return _mm_unpacklo_ps(_mm_load_ss(left), _mm_load_ss(right));
}

// Frame by frame as the plain way, with the two sides side by side in one register
// (left in lane 0, right in lane 1), for the frames that read what the ones just before
// them wrote. Moves the write index on and answers the silent run after them.
[[gnu::target("avx2")]] int32_t pairedFrames(float* lineL, float* lineR, int32_t length, int32_t& writeIndex,
                                             const float* posL, const float* posR, const float* inL,
                                             const float* inR, float* outL, float* outR, int32_t frames,
                                             Gains gains, int32_t silent) {
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 feed = _mm_setr_ps(gains.feedL, gains.feedR, 0.0f, 0.0f);
    const __m128 cross = _mm_set1_ps(gains.cross), volume = _mm_set1_ps(gains.volume);
    int32_t w = writeIndex;
    for (int32_t k = 0; k < frames; ++k) {
        const __m128 pos = pair(posL + k, posR + k);
        const __m128i i = _mm_cvttps_epi32(pos);
        const __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(i));
        const int32_t iL = _mm_cvtsi128_si32(i), iR = _mm_extract_epi32(i, 1);
        const int32_t jL = iL >= length - 1 ? 0 : iL + 1, jR = iR >= length - 1 ? 0 : iR + 1;
        const __m128 a = pair(lineL + iL, lineR + iR), b = pair(lineL + jL, lineR + jR);
        const __m128 d = flushDenormals(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), a), _mm_mul_ps(f, b)));
        const __m128 x = pair(inL + k, inR + k);
        const __m128 crossed = _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 2, 0, 1));
        const __m128 written =
            flushDenormals(_mm_add_ps(_mm_add_ps(x, _mm_mul_ps(d, feed)), _mm_mul_ps(crossed, cross)));
        _mm_store_ss(lineL + w, written);
        _mm_store_ss(lineR + w, _mm_movehdup_ps(written));
        const __m128 y = _mm_sub_ps(x, _mm_mul_ps(d, volume));
        const __m128 out = _mm_add_ps(pair(outL + k, outR + k), y);
        _mm_store_ss(outL + k, out);
        _mm_store_ss(outR + k, _mm_movehdup_ps(out));
        if (++w >= length) w = 0;
        if ((_mm_movemask_ps(_mm_cmpneq_ps(x, zero)) & 3) != 0) silent = 0;
        if ((_mm_movemask_ps(_mm_cmpeq_ps(y, zero)) & 3) == 3) ++silent;
    }
    writeIndex = w;
    return silent;
}

}  // namespace

// Frames that do not bypass, with the state in locals.
void StereoChorus::runActive(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
    buffersDirty = true;
    float* lineL = left.buffer.data();
    float* lineR = right.buffer.data();
    const int32_t length = bufferLength;
    const float feedL = left.feedback, feedR = right.feedback, cross = width, gain = volume;
    const Gains gains{feedL, feedR, cross, gain};
    int32_t silent = silentRun;
    int32_t w = writeIndex;
    for (int32_t done = 0; done < frames; done += kChunk) {
        const int32_t chunk = std::min(frames - done, kChunk);
        float posL[kChunk + 1], posR[kChunk + 1];
        sweepReadPositions(chunk, posL, posR);
        for (int32_t k = 0; k < chunk;) {
            if (wide) {
                const int32_t n = done + k;
                const int32_t did = eightFramesRun(lineL, lineR, length, w, posL + k, posR + k, inL + n, inR + n,
                                                   outL + n, outR + n, chunk - k, gains, silent);
                if (did > 0) {
                    k += did;
                    w += did;
                    if (w >= length) w = 0;
                    continue;
                }
                const int32_t count = std::min(chunk - k, 8);
                silent = pairedFrames(lineL, lineR, length, w, posL + k, posR + k, inL + n, inR + n, outL + n,
                                      outR + n, count, gains, silent);
                k += count;
                continue;
            }
            // The plain way, frame by frame.
            for (; k < chunk; ++k) {
                const int32_t m = done + k;
                const float xL = inL[m], xR = inR[m];
                if (xL != 0.0f || xR != 0.0f) silent = 0;
                const float dL = readLine(lineL, posL[k], length);
                const float dR = readLine(lineR, posR[k], length);
                lineL[w] = flushDenormal(xL + dL * feedL + dR * cross);
                lineR[w] = flushDenormal(xR + dR * feedR + dL * cross);
                const float yL = xL - dL * gain;
                const float yR = xR - dR * gain;
                outL[m] += yL;
                outR[m] += yR;
                if (++w >= length) w = 0;
                if (yL == 0.0f && yR == 0.0f) ++silent;
            }
        }
        writeIndex = w;
    }
    silentRun = silent;
}
