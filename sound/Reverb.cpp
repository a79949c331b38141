#include "sound/Reverb.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "sound/FilterLanes.h"
#include "sound/ReverbCombs.h"
#include "sound/SampleRate.h"

namespace {

constexpr int32_t kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassLengths[] = {556, 441, 341, 225};
constexpr int32_t kStereoSpread = 23;
// Two seconds at 44100 Hz: enough for the longest tap (room size 1) up to kMaxRate.
constexpr int32_t kTapCapacity = 88200;
constexpr float kSilence = 1e-5f;
constexpr int32_t kQuietRun = 100;
constexpr float kAllpassFeedback = 0.5f;

int32_t capacityFor(int32_t length) {
    return static_cast<int32_t>(length * kMaxRate / kBaseRate) + 1;
}

}  // namespace

Reverb::Reverb() {
    size_t total = kTapCapacity;
    for (int k = 0; k < kCombs; ++k) total += capacityFor(kCombLengths[k]) + capacityFor(kCombLengths[k] + kStereoSpread);
    for (int k = 0; k < kAllpasses; ++k)
        total += capacityFor(kAllpassLengths[k]) + capacityFor(kAllpassLengths[k] + kStereoSpread);
    memory.assign(total, 0.0f);
    float* next = memory.data();
    auto take = [&next](int32_t length) { return std::exchange(next, next + capacityFor(length)); };
    for (int k = 0; k < kCombs; ++k) {
        combL.buffer[k] = take(kCombLengths[k]);
        combR.buffer[k] = take(kCombLengths[k] + kStereoSpread);
    }
    for (int k = 0; k < kAllpasses; ++k) {
        allpassL[k].buffer = take(kAllpassLengths[k]);
        allpassR[k].buffer = take(kAllpassLengths[k] + kStereoSpread);
    }
    early = next;
    setWidth(FilterLanes::widest());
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
        combL.size[k] = scaled(kCombLengths[k]);
        combR.size[k] = scaled(kCombLengths[k] + kStereoSpread);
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
    for (int32_t size : combR.size) comb = std::max(comb, size);
    int32_t spread = 0;
    for (const Line& a : allpassR) spread += a.size;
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
    combDamp1 = scaledPole(damp);
    combDamp2 = 1.0f - combDamp1;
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
    std::fill_n(combL.store, kCombs, 0.0f);
    std::fill_n(combR.store, kCombs, 0.0f);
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

// A run's frames W at a time, each the sum of the six taps in order.
template <int W>
[[gnu::always_inline]] inline void sumTaps(const float* const* tap, const float* gain, float mix, int32_t frames,
                                           float* reflected) {
    // Loads and stores anywhere in a float array.
    typedef float Floats __attribute__((vector_size(4 * W), aligned(4), may_alias));
    int32_t n = 0;
    for (; n + W <= frames; n += W) {
        Floats sum = {};
        for (int k = 0; k < Reverb::kTaps; ++k) sum += *reinterpret_cast<const Floats*>(tap[k] + n) * gain[k];
        *reinterpret_cast<Floats*>(reflected + n) = mix * sum;
    }
    for (; n < frames; ++n) {
        float sum = 0.0f;
        for (int k = 0; k < Reverb::kTaps; ++k) sum += tap[k][n] * gain[k];
        reflected[n] = mix * sum;
    }
}

[[gnu::target("avx2")]] void sumTapsAvx2(const float* const* tap, const float* gain, float mix, int32_t frames,
                                         float* reflected) {
    sumTaps<8>(tap, gain, mix, frames, reflected);
}

// A run's frames next to each other, its line written later: the mono input, what the
// reflections feed back into the line, the combs' input and the early part of the output.
// reflected[n + 1] is frame n's early output.
[[gnu::target("avx2")]] void earlyFramesAvx2(const float* __restrict inL, const float* __restrict inR, int32_t run,
                                             const float* __restrict reflected, float feedback, float share,
                                             float gain, float* __restrict mono, float* __restrict echo,
                                             float* __restrict combIn, float* __restrict earlyPart) {
    for (int32_t n = 0; n < run; ++n) mono[n] = inL[n] + inR[n];
    for (int32_t n = 0; n < run; ++n) echo[n] = feedback * reflected[n];
    for (int32_t n = 0; n < run; ++n) {
        combIn[n] = (mono[n] * share + reflected[n + 1]) * gain;
        earlyPart[n] = 0.2f * reflected[n + 1];
    }
}

}  // namespace

// In runs shorter than the shortest tap (at least two frames long), no frame reads what
// another frame of the run writes, so the six taps are read for all of the run's frames
// side by side from what the line held before it; only the low-pass chains its frames.
// A run also ends where a tap or the write would wrap.
void Reverb::runEarly(const float* inL, const float* inR, int32_t frames, int32_t stride,
                      float* combIn, float* earlyPart, float* mono, float* echo) {
    const int32_t shortest = shortestTap();
    float state = lowpassState, out = earlyOut;
    int32_t write = earlyWrite;
    for (int32_t done = 0; done < frames;) {
        const int32_t first = write + 1 >= kTapCapacity ? 0 : write + 1;
        int32_t run = std::min({frames - done, shortest - 1, kTapCapacity - first});
        const float* tap[kTaps];
        for (int k = 0; k < kTaps; ++k) {
            int32_t read = first - (tapSizes[k] - 1);
            if (read < 0) read += kTapCapacity;
            run = std::min(run, kTapCapacity - read);
            tap[k] = early + read;
        }
        // reflected[n + 1] is frame n's early output; reflected[0] the one before the run.
        float lowpassed[kBlock], reflected[kBlock + 1];
        if (wide) sumTapsAvx2(tap, tapGain, earlyMix, run, reflected + 1);
        else sumTaps<4>(tap, tapGain, earlyMix, run, reflected + 1);
        reflected[0] = out;
        float* m = mono + done;
        if (wide && echo != nullptr && stride == 1) {
            earlyFramesAvx2(inL, inR, run, reflected, earlyFeedback, earlyDry, inputGain, m, echo + done,
                            combIn + done, earlyPart + done);
            inL += run, inR += run;
        } else {
            if (echo != nullptr) {
                // A step of 1 known to the compiler lets the frames go side by side.
                if (stride == 1)
                    for (int32_t n = 0; n < run; ++n) m[n] = inL[n] + inR[n];
                else
                    for (int32_t n = 0; n < run; ++n) m[n] = inL[n * stride] + inR[n * stride];
                inL += run * stride, inR += run * stride;
                for (int32_t n = 0; n < run; ++n) echo[done + n] = earlyFeedback * reflected[n];
            } else {
                for (int32_t n = 0; n < run; ++n, inL += stride, inR += stride) {
                    m[n] = *inL + *inR;
                    state = (m[n] + lowpassCoef * state) * lowpassGain;
                    lowpassed[n] = state;
                }
                float* line = early + first;
                for (int32_t n = 0; n < run; ++n) line[n] = lowpassed[n] + earlyFeedback * reflected[n];
            }
            for (int32_t n = 0; n < run; ++n) {
                combIn[done + n] = (m[n] * earlyDry + reflected[n + 1]) * inputGain;
                earlyPart[done + n] = 0.2f * reflected[n + 1];
            }
        }
        out = reflected[run];
        write = first + run - 1;
        done += run;
    }
    lowpassState = state;
    earlyOut = out;
    earlyWrite = write;
}

namespace {

typedef float Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;

// Frames up to a line's wrap. A line shortened by a rate change may be left past
// its end: one frame there, then it starts over.
inline int32_t stretch(int32_t size, int32_t index) {
    return std::max(1, size - index);
}

// Built in registers: lane by lane through memory would stall on every load.
inline Lanes gather(float* const* lines, int32_t i) {
    return Lanes{lines[0][i], lines[1][i], lines[2][i], lines[3][i]};
}

// A side's combs as eight lanes of a register: their read positions into `lines`, their
// frames up to the wraps min'd into `run`, and in `near` a bit for each comb less than
// eight frames from its wrap (left combs low, right ones high).
template <class Bank>
[[gnu::target("avx2")]] int32_t combLinesAvx2(const Bank& left, const Bank& right, int32_t run, float** lines,
                                              uint32_t& near) {
    __m256i shortest = _mm256_set1_epi32(run);
    near = 0;
    for (int s = 0; s < 2; ++s) {
        const Bank& bank = s == 0 ? left : right;
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bank.index));
        const __m256i size = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bank.size));
        const __m256i reach = _mm256_max_epi32(_mm256_set1_epi32(1), _mm256_sub_epi32(size, at));
        shortest = _mm256_min_epi32(shortest, reach);
        const __m256i close = _mm256_cmpgt_epi32(_mm256_set1_epi32(8), reach);
        near |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(close))) << (8 * s);
        for (int half = 0; half < 2; ++half) {
            const __m128i quad = half == 0 ? _mm256_castsi256_si128(at) : _mm256_extracti128_si256(at, 1);
            const __m256i bytes = _mm256_slli_epi64(_mm256_cvtepi32_epi64(quad), 2);
            const __m256i base = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bank.buffer + 4 * half));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines + 8 * s + 4 * half), _mm256_add_epi64(base, bytes));
        }
    }
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(shortest), _mm256_extracti128_si256(shortest, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

// Every comb `frames` on, back to the line's start where it reaches the end.
template <class Bank>
[[gnu::target("avx2")]] void advanceCombsAvx2(Bank& left, Bank& right, int32_t frames) {
    for (Bank* bank : {&left, &right}) {
        __m256i* index = reinterpret_cast<__m256i*>(bank->index);
        const __m256i next = _mm256_add_epi32(_mm256_loadu_si256(index), _mm256_set1_epi32(frames));
        const __m256i size = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bank->size));
        _mm256_storeu_si256(index, _mm256_and_si256(_mm256_cmpgt_epi32(size, next), next));
    }
}

}  // namespace

void Reverb::setWidth(int lanes) {
    wide = lanes >= 8 && FilterLanes::widest() >= 8;
    wide16 = lanes >= 16 && FilterLanes::widest() >= 16;
}

int32_t Reverb::shortestTap() const { return *std::min_element(tapSizes, tapSizes + kTaps); }

// Each comb's one-pole damping chains its frames, so the combs go side by side
// instead: sixteen independent chains in four registers (or, eight frames at a time,
// two with AVX2 and one with AVX-512: sound/ReverbCombs.h). Between wraps every comb
// reads and writes a straight stretch of its line.
void Reverb::runCombs(const float* input, float* sumL, float* sumR, int32_t frames, const float* mono,
                      float* lowpassed) {
    reverbCombs::Lowpass lowpass{mono, lowpassed, lowpassState, lowpassCoef, lowpassGain};
    reverbCombs::Lowpass* const low = mono != nullptr ? &lowpass : nullptr;
    constexpr int kRegisters = 2 * kCombs / kLanes;
    static_assert(sizeof(Lanes) * kRegisters == sizeof(combL.store) + sizeof(combR.store));
    Lanes store[kRegisters];
    std::memcpy(&store[0], combL.store, sizeof combL.store);
    std::memcpy(&store[kRegisters / 2], combR.store, sizeof combR.store);
    const float damp1 = combDamp1, damp2 = combDamp2, feedback = roomSize;
    const auto eight = wide16 ? reverbCombs::eightFramesAvx512 : reverbCombs::eightFrames;
    for (int32_t done = 0; done < frames;) {
        int32_t run = frames - done;
        float* lines[2 * kCombs];  // left combs, then right
        uint32_t near = 0;         // with `wide`: the combs less than eight frames from a wrap
        if (wide)
            run = combLinesAvx2(combL, combR, run, lines, near);
        else
            for (int k = 0; k < kCombs; ++k) {
                run = std::min({run, stretch(combL.size[k], combL.index[k]),
                                stretch(combR.size[k], combR.index[k])});
                lines[k] = combL.buffer[k] + combL.index[k];
                lines[kCombs + k] = combR.buffer[k] + combR.index[k];
            }
        float lanes[2 * kCombs];
        if (wide && run < 8 && frames - done >= 8) {
            // Eight frames across wraps: a comb that wraps among them goes through a copy.
            float across[2 * kCombs][8];
            int32_t slot[2 * kCombs][8];
            for (uint32_t m = near; m != 0; m &= m - 1) {
                const int c = std::countr_zero(m);
                CombBank& bank = c < kCombs ? combL : combR;
                const int k = c % kCombs;
                for (int32_t f = 0, at = bank.index[k]; f < 8; ++f, at = at + 1 >= bank.size[k] ? 0 : at + 1) {
                    slot[c][f] = at;
                    across[c][f] = bank.buffer[k][at];
                }
                lines[c] = across[c];
            }
            std::memcpy(lanes, store, sizeof lanes);
            lowpass.in = mono + done, lowpass.out = lowpassed + done;
            eight(lines, input + done, sumL + done, sumR + done, 8, lanes, damp1, damp2, feedback, low);
            std::memcpy(store, lanes, sizeof lanes);
            // The copied combs' positions are set again after the others move on.
            advanceCombsAvx2(combL, combR, 8);
            for (uint32_t m = near; m != 0; m &= m - 1) {
                const int c = std::countr_zero(m);
                CombBank& bank = c < kCombs ? combL : combR;
                const int k = c % kCombs;
                for (int f = 0; f < 8; ++f) bank.buffer[k][slot[c][f]] = across[c][f];
                bank.index[k] = slot[c][7] + 1 >= bank.size[k] ? 0 : slot[c][7] + 1;
            }
            done += 8;
            continue;
        }
        int32_t i = 0;
        if (wide && run >= 8) {
            // The frames left over before the wrap go eight at a time with those after it.
            i = run = run & ~7;
            std::memcpy(lanes, store, sizeof lanes);
            lowpass.in = mono + done, lowpass.out = lowpassed + done;
            eight(lines, input + done, sumL + done, sumR + done, i, lanes, damp1, damp2, feedback, low);
            std::memcpy(store, lanes, sizeof lanes);
        }
        for (; i < run; ++i) {
            if (low != nullptr) {
                const int32_t n = done + i;
                lowpass.state = (mono[n] + lowpass.coef * lowpass.state) * lowpass.gain;
                lowpassed[n] = lowpass.state;
            }
            const float x = input[done + i];
            Lanes y[kRegisters];
            for (int r = 0; r < kRegisters; ++r) {
                y[r] = gather(lines + r * kLanes, i);
                store[r] = y[r] * damp2 + store[r] * damp1;
                const Lanes w = x + store[r] * feedback;
                for (int k = 0; k < kLanes; ++k) lines[r * kLanes + k][i] = w[k];
            }
            // Summed comb by comb in order, as the tuning was heard.
            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < kCombs; ++k) {
                a += y[k / kLanes][k % kLanes];
                b += y[(kCombs + k) / kLanes][k % kLanes];
            }
            sumL[done + i] = a;
            sumR[done + i] = b;
        }
        if (wide)
            advanceCombsAvx2(combL, combR, run);
        else
            for (CombBank* bank : {&combL, &combR})
                for (int k = 0; k < kCombs; ++k)
                    if ((bank->index[k] += run) >= bank->size[k]) bank->index[k] = 0;
        done += run;
    }
    std::memcpy(combL.store, &store[0], sizeof combL.store);
    std::memcpy(combR.store, &store[kRegisters / 2], sizeof combR.store);
    lowpassState = lowpass.state;
}

namespace {

// A side's all-passes in series over frames in which no line wraps. A line is read
// before it is written at each place, and the frames are fewer than the line is long,
// so the frames are independent: W at a time, each through all four lines.
template <int W>
[[gnu::always_inline]] inline void allpassSeries(float* const* line, float* x, int32_t frames) {
    // Loads and stores anywhere in a float array.
    typedef float Floats __attribute__((vector_size(4 * W), aligned(4), may_alias));
    int32_t i = 0;
    for (; i + W <= frames; i += W) {
        Floats s = *reinterpret_cast<const Floats*>(x + i);
        for (int k = 0; k < Reverb::kAllpasses; ++k) {
            Floats* at = reinterpret_cast<Floats*>(line[k] + i);
            const Floats b = *at;
            *at = s + b * kAllpassFeedback;
            s = b - s;
        }
        *reinterpret_cast<Floats*>(x + i) = s;
    }
    for (; i < frames; ++i) {
        float s = x[i];
        for (int k = 0; k < Reverb::kAllpasses; ++k) {
            const float b = line[k][i];
            line[k][i] = s + b * kAllpassFeedback;
            s = b - s;
        }
        x[i] = s;
    }
}

[[gnu::target("avx2")]] void allpassSeriesAvx2(float* const* line, float* x, int32_t frames) {
    allpassSeries<8>(line, x, frames);
}

}  // namespace

void Reverb::runAllpasses(Line (&lines)[kAllpasses], float* signal, int32_t frames) const {
    for (int32_t done = 0; done < frames;) {
        int32_t run = frames - done;
        float* line[kAllpasses];
        for (int k = 0; k < kAllpasses; ++k) {
            run = std::min(run, stretch(lines[k].size, lines[k].index));
            line[k] = lines[k].buffer + lines[k].index;
        }
        if (wide) allpassSeriesAvx2(line, signal + done, run);
        else allpassSeries<4>(line, signal + done, run);
        for (Line& l : lines)
            if ((l.index += run) >= l.size) l.index = 0;
        done += run;
    }
}

namespace {

// Up to kBlock frames of the reverb's parts mixed into the outputs, with a step of S
// frames (0: `stride`), so that a step of 1 is known when compiling and the loops run
// side by side. The input is copied first, as the output may overwrite it. The quiet
// count starts over at each frame with input and grows at each quiet output frame:
// answers it after the frames, given the one before.
template <int32_t S>
int32_t mixOut(const float* inL, const float* inR, float* outL, float* outR, int32_t stride, int32_t frames,
               const float* earlyPart, const float* a, const float* b, float dry, float wet1, float wet2,
               float* xL, float* xR, int32_t quiet) {
    const int32_t step = S != 0 ? S : stride;
    int32_t lastHeard = -1;
    for (int32_t n = 0; n < frames; ++n) {
        xL[n] = inL[n * step];
        xR[n] = inR[n * step];
        if (xL[n] != 0.0f || xR[n] != 0.0f) lastHeard = n;
    }
    for (int32_t n = 0; n < frames; ++n) {
        outL[n * step] = earlyPart[n] + xL[n] * dry + a[n] * wet1 + b[n] * wet2;
        outR[n * step] = earlyPart[n] + xR[n] * dry + b[n] * wet1 + a[n] * wet2;
    }
    int32_t quietFrames = 0;
    for (int32_t n = std::max(lastHeard, 0); n < frames; ++n)
        quietFrames += std::fabs(outL[n * step]) < kSilence && std::fabs(outR[n * step]) < kSilence;
    return lastHeard >= 0 ? quietFrames : quiet + quietFrames;
}

// mixOut<1> eight frames at a time, without the copy of the input: each frame's two
// outputs are worked out from its inputs before either is stored. The last frame with
// input is looked for from the end, where it usually is.
[[gnu::target("avx2")]] int32_t mixOutAvx2(const float* inL, const float* inR, float* outL, float* outR,
                                           int32_t frames, const float* earlyPart, const float* a, const float* b,
                                           float dry, float wet1, float wet2, int32_t quiet) {
    const __m256 zero = _mm256_setzero_ps();
    int32_t lastHeard = -1, n = frames;
    for (; n >= 8 && lastHeard < 0; n -= 8) {
        const __m256 heard = _mm256_or_ps(_mm256_cmp_ps(_mm256_loadu_ps(inL + n - 8), zero, _CMP_NEQ_UQ),
                                          _mm256_cmp_ps(_mm256_loadu_ps(inR + n - 8), zero, _CMP_NEQ_UQ));
        const uint32_t mask = static_cast<uint32_t>(_mm256_movemask_ps(heard));
        if (mask != 0) lastHeard = n - 8 + (31 - std::countl_zero(mask));
    }
    for (; n > 0 && lastHeard < 0; --n)
        if (inL[n - 1] != 0.0f || inR[n - 1] != 0.0f) lastHeard = n - 1;
    const __m256 d = _mm256_set1_ps(dry), w1 = _mm256_set1_ps(wet1), w2 = _mm256_set1_ps(wet2);
    int32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m256 e = _mm256_loadu_ps(earlyPart + i), x = _mm256_loadu_ps(a + i), y = _mm256_loadu_ps(b + i);
        const __m256 left = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(e, _mm256_mul_ps(_mm256_loadu_ps(inL + i), d)), _mm256_mul_ps(x, w1)),
            _mm256_mul_ps(y, w2));
        const __m256 right = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(e, _mm256_mul_ps(_mm256_loadu_ps(inR + i), d)), _mm256_mul_ps(y, w1)),
            _mm256_mul_ps(x, w2));
        _mm256_storeu_ps(outL + i, left);
        _mm256_storeu_ps(outR + i, right);
    }
    for (; i < frames; ++i) {
        const float left = earlyPart[i] + inL[i] * dry + a[i] * wet1 + b[i] * wet2;
        const float right = earlyPart[i] + inR[i] * dry + b[i] * wet1 + a[i] * wet2;
        outL[i] = left, outR[i] = right;
    }
    // Quiet frames counted as lanes of -1, summed at the end.
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), silence = _mm256_set1_ps(kSilence);
    __m256i count = _mm256_setzero_si256();
    int32_t k = std::max(lastHeard, 0);
    for (; k + 8 <= frames; k += 8) {
        const __m256 l = _mm256_and_ps(_mm256_loadu_ps(outL + k), magnitude);
        const __m256 r = _mm256_and_ps(_mm256_loadu_ps(outR + k), magnitude);
        const __m256 both = _mm256_and_ps(_mm256_cmp_ps(l, silence, _CMP_LT_OQ), _mm256_cmp_ps(r, silence, _CMP_LT_OQ));
        count = _mm256_sub_epi32(count, _mm256_castps_si256(both));
    }
    alignas(32) int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), count);
    int32_t quietFrames = 0;
    for (int32_t lane : lanes) quietFrames += lane;
    for (; k < frames; ++k) quietFrames += std::fabs(outL[k]) < kSilence && std::fabs(outR[k]) < kSilence;
    return lastHeard >= 0 ? quietFrames : quiet + quietFrames;
}

}  // namespace

// Up to kBlock frames in which the reverb does not fall idle.
void Reverb::runBlock(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                      int32_t stride) {
    float combIn[kBlock], earlyPart[kBlock], a[kBlock], b[kBlock], xL[kBlock], xR[kBlock];
    float mono[kBlock], echo[kBlock], lowpassed[kBlock];
    // When no tap reaches back into these frames, the early line can be written after
    // the combs, and the low-pass it needs run with them.
    const bool lineAfter = frames < shortestTap();
    const int32_t first = earlyWrite + 1 >= kTapCapacity ? 0 : earlyWrite + 1;
    runEarly(inL, inR, frames, stride, combIn, earlyPart, mono, lineAfter ? echo : nullptr);
    runCombs(combIn, a, b, frames, lineAfter ? mono : nullptr, lowpassed);
    if (lineAfter) {
        // Up to the end of the line, then from its start.
        const int32_t straight = std::min(frames, kTapCapacity - first);
        for (int32_t n = 0; n < straight; ++n) early[first + n] = lowpassed[n] + echo[n];
        for (int32_t n = straight; n < frames; ++n) early[n - straight] = lowpassed[n] + echo[n];
    }
    runAllpasses(allpassL, a, frames);
    runAllpasses(allpassR, b, frames);
    if (wide && stride == 1)
        silentRun = mixOutAvx2(inL, inR, outL, outR, frames, earlyPart, a, b, dry, wet1, wet2, silentRun);
    else
        silentRun = stride == 1 ? mixOut<1>(inL, inR, outL, outR, stride, frames, earlyPart, a, b, dry, wet1, wet2, xL,
                                        xR, silentRun)
                            : mixOut<0>(inL, inR, outL, outR, stride, frames, earlyPart, a, b, dry, wet1, wet2, xL,
                                        xR, silentRun);
}

void Reverb::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                     int32_t stride) {
    if (silentRun >= idleAfter && allZero(inL, inR, frames, stride)) {
        for (int32_t n = 0; n < frames * stride; n += stride) outL[n] = outR[n] = 0.0f;
        return;
    }
    for (int32_t n = 0; n < frames;) {
        const int32_t at = n * stride;
        if (silentRun >= idleAfter) {
            // Idle: silent frames give zeros and leave the lines as they are.
            if (inL[at] == 0.0f && inR[at] == 0.0f) {
                outL[at] = outR[at] = 0.0f;
                ++n;
                continue;
            }
            silentRun = 0;
        }
        // silentRun grows by at most one a frame, so the reverb cannot fall idle
        // before this many frames have passed.
        const int32_t length = std::min({frames - n, idleAfter - silentRun, kBlock});
        runBlock(inL + at, inR + at, outL + at, outR + at, length, stride);
        n += length;
    }
}
