#include "sound/VoiceFilter.h"

#include <algorithm>
#include <cmath>

#include "sound/SampleRate.h"

namespace {

constexpr int kCotSize = 512;
// Callers keep the argument here so that the table index stays below 436.
constexpr float kMaxCotArgument = 0.85f;
// The highest cutoff at rates below 44.1 kHz, as a share of Nyquist.
constexpr float kLowRateArgumentLimit = 0.5f;

struct CotTable {
    float cot[kCotSize];
    CotTable() {
        cot[0] = static_cast<float>(std::cos(3.068e-7) / std::sin(3.068e-7));
        for (int k = 1; k < kCotSize; ++k) cot[k] = static_cast<float>(std::cos(k * 0.003068) / std::sin(k * 0.003068));
    }
};

// cot(x * pi / 2), interpolated from the table.
float cotInterp(float x) {
    static const CotTable table;
    if (!(x > 0.0f)) x = 0.0f;
    if (x > kMaxCotArgument) x = kMaxCotArgument;
    const float p = x * kCotSize;
    const int i = static_cast<int>(p);
    return table.cot[i] + (table.cot[i + 1] - table.cot[i]) * (p - i);
}

}  // namespace

VoiceFilter::VoiceFilter() {
    updateDamping();
    updateCoefficients();
}

void VoiceFilter::setSampleRate(double rate) {
    rateScale = static_cast<float>(kBaseRate / supportedRate(rate));
    // Below 44.1 kHz a cutoff given in Hz may lie near or beyond Nyquist, where both
    // sections would meet at the table's end and their resonances stack into a huge
    // peak over the whole voice; there the cutoff stops well below Nyquist instead,
    // and the further a cutoff lies beyond that limit the more of the voice passes
    // unfiltered, as it does at 44.1 kHz where the resonance sits above the voice.
    argumentLimit = rateScale > 1.0f ? kLowRateArgumentLimit : 1.0f;
    updateCoefficients();
}

void VoiceFilter::updateDamping() {
    shape = 3.0f;
    const float a = resonance * 10.0f + 0.35f;
    const float b = q * 4.0f + 1.0f;
    k1 = 1.0f / (a * b);
    k2 = b / a;
    norm = std::sqrt((6.0f - k1 * k1) * 0.055555556f);
    maxCutoff = 0.85f * norm;
    if (cutoffTarget > maxCutoff) cutoffTarget = maxCutoff;
    if (cutoff > maxCutoff) cutoff = maxCutoff;
}

void VoiceFilter::updateCoefficients() {
    const float wanted = cutoff / norm * rateScale;
    const float x1 = std::min(wanted, argumentLimit);
    wetShare = wanted > argumentLimit ? argumentLimit / wanted : 1.0f;
    updateDryShare();
    float ct = cotInterp(x1);
    float A = ct * ct * shape;
    float B = ct * k1;
    g1 = 4.0f / (B + A + 1.0f);
    c11 = (1.0f - A) * g1 * 0.5f;
    negC12 = -((1.0f - B + A) * g1 * 0.25f);

    const float x2 = (q * 0.1f + 0.9f) * x1;
    ct = cotInterp(x2);
    A = ct * ct * shape;
    B = ct * k2;
    g2 = 4.0f / (B + A + 1.0f);
    c21 = (1.0f - A) * g2 * 0.5f;
    negC22 = -((1.0f - B + A) * g2 * 0.25f);
}

void VoiceFilter::updateDryShare() { dryShare = mix + (1.0f - mix) * (1.0f - wetShare); }

void VoiceFilter::setParameter(int index, float value) {
    switch (index) {
    case 0:
        if (std::fabs(value - cutoffParam) < 0.002f) return;
        cutoffParam = value;
        cutoffTarget = value * value * maxCutoff;
        updateDamping();
        if (cutoffTarget > maxCutoff) cutoffTarget = maxCutoff;
        if (cutoffTarget < 0.002f) cutoffTarget = 0.002f;
        cutoff = cutoffTarget;
        updateCoefficients();
        break;
    case 1: {
        resonance = value > 0.03f ? value : 0.03f;
        updateDamping();
        updateCoefficients();
        const float target = 1.5f / (resonance * 15.0f + 1.0f);
        if (quietOutputRun >= 3) {
            outGain = target;
        } else {
            gainRampLeft = 100;
            gainStep = (target - outGain) * 0.01f;
        }
        break;
    }
    case 2:
        q = value > 0.05f ? value : 0.05f;
        updateDamping();
        updateCoefficients();
        break;
    case 3:
        mix = value;
        updateDryShare();
        break;
    default:
        break;
    }
}

float VoiceFilter::getParameter(int index) const {
    switch (index) {
    case 0: return cutoffParam;
    case 1: return resonance;
    case 2: return q;
    case 3: return mix;
    default: return 0.0f;
    }
}

void VoiceFilter::clear() { s1 = s2 = s3 = s4 = 0.0f; }

float VoiceFilter::process(float x) {
    float out;
    process(&x, &cutoffParam, &out, 1);
    return out;
}

void VoiceFilter::process(const float* in, const float* cutoffs, float* out, int32_t frames) {
    float a1 = s1, a2 = s2, a3 = s3, a4 = s4;
    float gain = outGain;
    int32_t rampLeft = gainRampLeft;
    int32_t zeroRun = zeroInputRun, quietRun = quietOutputRun;
    bool stale = dirty;
    // Copies, as out might alias the members for all the compiler knows.
    float b1, d11, d12, b2, d21, d22, wet, share, dryGain, parameter;
    const auto load = [&] {
        b1 = g1, d11 = c11, d12 = negC12, b2 = g2, d21 = c21, d22 = negC22;
        wet = 1.0f - mix, share = wetShare, dryGain = dryShare, parameter = cutoffParam;
    };
    load();
    for (int32_t n = 0; n < frames; ++n) {
        if (!(std::fabs(cutoffs[n] - parameter) < 0.002f)) {
            setParameter(0, cutoffs[n]);
            load();
        }
        const float x = in[n];
        if (x == 0.0f) {
            ++zeroRun;
        } else {
            zeroRun = 0;
            quietRun = 0;
            stale = true;
        }
        if (zeroRun > 1000 && quietRun > 1000) {
            if (stale) {
                a1 = a2 = a3 = a4 = 0.0f;
                stale = false;
            }
            out[n] = 0.0f;
            continue;
        }
        // The second section is fed with the first one's state, not its output, and the
        // output adds the scaled input to the second section's state: this wiring is
        // the filter's sound (a shelf under its stop band), kept as it is.
        const float t = x * b1;
        const float y1 = t + a1;
        const float oldS1 = a1;
        a1 = a2 - y1 * d11;
        a2 = y1 * d12;

        const float u = oldS1 * b2;
        const float y2 = u + a3;
        const float oldS3 = a3;
        a3 = a4 - y2 * d21;
        a4 = y2 * d22;

        if (rampLeft > 0) {
            gain += gainStep;
            --rampLeft;
        }
        const float y = (t + oldS3) * wet * gain * share + x * dryGain;
        if (std::fabs(y) < 1e-4f) ++quietRun;
        else quietRun = 0;
        out[n] = y;
    }
    s1 = a1, s2 = a2, s3 = a3, s4 = a4;
    dirty = stale;
    outGain = gain;
    gainRampLeft = rampLeft;
    zeroInputRun = zeroRun;
    quietOutputRun = quietRun;
}
