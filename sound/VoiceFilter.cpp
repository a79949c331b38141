#include "sound/VoiceFilter.h"

#include <algorithm>
#include <cmath>

#include "sound/FloatGuard.h"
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
    c12 = (1.0f - B + A) * g1 * 0.25f;

    const float x2 = (q * 0.1f + 0.9f) * x1;
    ct = cotInterp(x2);
    A = ct * ct * shape;
    B = ct * k2;
    g2 = 4.0f / (B + A + 1.0f);
    c21 = (1.0f - A) * g2 * 0.5f;
    c22 = (1.0f - B + A) * g2 * 0.25f;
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
    if (x == 0.0f) {
        ++zeroInputRun;
    } else {
        zeroInputRun = 0;
        quietOutputRun = 0;
        dirty = true;
    }
    if (zeroInputRun > 1000 && quietOutputRun > 1000) {
        if (dirty) {
            clear();
            dirty = false;
        }
        return 0.0f;
    }
    // The second section is fed with the first one's state, not its output, and the
    // output adds the scaled input to the second section's state: this wiring is
    // the filter's sound (a shelf under its stop band), kept as it is.
    x = flushDenormal(x);
    const float t = x * g1;
    const float y1 = t + s1;
    const float oldS1 = s1;
    s1 = flushDenormal(s2 - y1 * c11);
    s2 = flushDenormal(-y1 * c12);

    const float u = oldS1 * g2;
    const float y2 = u + s3;
    const float oldS3 = s3;
    s3 = flushDenormal(s4 - y2 * c21);
    s4 = flushDenormal(-y2 * c22);

    if (gainRampLeft > 0) {
        outGain += gainStep;
        --gainRampLeft;
    }
    const float out = (t + oldS3) * (1.0f - mix) * outGain * wetShare + x * dryShare;
    if (std::fabs(out) < 1e-4f) ++quietOutputRun;
    else quietOutputRun = 0;
    return out;
}
