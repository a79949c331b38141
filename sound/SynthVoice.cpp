/*
 * Mixes the waves of one wavetable band and shapes the sum with the inherited envelope. Setting
 * the rate lays out the band limits, setting the frequency picks a band and tunes it, and starting
 * rewinds that band's phases, so the calls belong in that order. Samples leave one by one or in
 * stretches; both ways skip the same near-silent oscillators and move the phases alike.
 */
#include "sound/SynthVoice.h"

#include <algorithm>

SynthVoice::SynthVoice() {
    // A rate of 0 differs from 44100, so the call below cannot return early and leave the bands
    // and tables unset.
    sampleRate = 0;
    setSampleRate(44100);
}

void SynthVoice::setSampleRate(int32_t rate) {
    if (rate == sampleRate) return;
    sampleRate = rate;
    // The bands sit at the same fraction of the rate whatever it is, so partials stay
    // as far below the Nyquist frequency as at 44100 Hz.
    float base;
    if (rate < 11025) base = rate * 0.015625f;
    else if (rate < 22050) base = rate * 0.0078125f;
    else if (rate < 44100) base = rate * 0.00390625f;
    else base = rate * 0.001953125f;
    for (int b = 0; b < Wavetables::kBands; ++b) {
        bandBase[b] = base;
        bandLimit[b] = static_cast<float>(Wavetables::kBandSpan) * base;
        // Doubling keeps bandLimit rising with b, which the first-match search in setFrequency
        // relies on.
        base *= 2.0f;
    }
    bindOscillators();
}

void SynthVoice::bindOscillators() {
    const Wavetables& tables = Wavetables::shared();
    for (int b = 0; b < Wavetables::kBands; ++b)
        for (int w = 0; w < Wavetables::kWaves; ++w) {
            oscillators[b][w].table = tables.table(b, w);
            oscillators[b][w].length = Wavetables::kLength;
        }
}

void SynthVoice::setFrequency(float f) {
    // A frequency above the last limit stays in the top band.
    band = Wavetables::kBands - 1;
    for (int b = 0; b < Wavetables::kBands; ++b)
        if (f <= bandLimit[b]) {
            band = b;
            break;
        }
    // Table entries per sample: 441 Hz at a rate of 44100 moves 0.01 of kLength. setSampleRate
    // leaves increments alone, so tune again after a rate change.
    const float increment = f * Wavetables::kLength / sampleRate;
    for (WaveOscillator& oscillator : oscillators[band]) oscillator.increment = increment;
}

void SynthVoice::setLevels(float sin, float saw, float tri, float sqr) {
    levels[0] = sin;
    levels[1] = saw;
    levels[2] = tri;
    levels[3] = sqr;
    levelSum = sin + saw + tri + sqr;
    // Sums up to 1 are left alone, larger ones scaled to 1: levels 1, 1, 0, 0 give amplitudes 0.5,
    // 0.5, 0, 0. Every band gets them, so changing band keeps the mix.
    const float norm = levelSum > 1.0f ? 1.0f / levelSum : 1.0f;
    for (auto& bandOscillators : oscillators)
        for (int w = 0; w < Wavetables::kWaves; ++w) bandOscillators[w].amplitude = norm * levels[w];
}

void SynthVoice::setupEnvelope(float attackMs, float decayMs, float sustain, float holdSamples,
                               float releaseMs) {
    // Hold goes before sustain here, the reverse of this method's own parameters.
    setup(attackMs, decayMs, holdSamples, sustain, releaseMs);
}

void SynthVoice::start() {
    Envelope::start();
    for (WaveOscillator& oscillator : oscillators[band]) oscillator.phase = 0.0;
}

void SynthVoice::reset() {
    switchOff();
    output = 0.0f;
}

float SynthVoice::nextSample() {
    if (isOff()) return 0.0f;
    output = 0.0f;
    for (WaveOscillator& oscillator : oscillators[band])
        if (oscillator.amplitude >= 1e-6f) output += oscillator.next();
    output = step(output);
    return output;
}

int32_t SynthVoice::render(float* out, int32_t frames) {
    Stretch stretch;
    beginStretch(stretch, frames);
    sum(stretch, out, frames);
    return endStretch(stretch, out, frames);
}

void SynthVoice::beginStretch(Stretch& stretch, int32_t frames) {
    stretch.count = 0;
    stretch.scaled = false;
    stretch.held = holdsFor(frames, stretch.level);
    if (isOff()) return;
    stretch.band = band;
    for (int w = 0; w < Wavetables::kWaves; ++w) {
        WaveOscillator& oscillator = oscillators[band][w];
        // Must match the threshold in nextSample, or the two ways of rendering would differ.
        // Entries are packed: if waves 1 and 3 sound, they take slots 0 and 1.
        if (oscillator.amplitude >= 1e-6f) {
            stretch.phases[stretch.count] = oscillator.phase;
            stretch.waves[stretch.count] = w;
            stretch.oscillators[stretch.count++] = &oscillator;
        }
    }
}

void SynthVoice::sum(const Stretch& stretch, float* out, int32_t frames) {
    WaveOscillator* const* bank = stretch.oscillators;
    switch (stretch.count) {
    case 1: WaveOscillator::sumInto<1>(bank, out, frames); break;
    case 2: WaveOscillator::sumInto<2>(bank, out, frames); break;
    case 3: WaveOscillator::sumInto<3>(bank, out, frames); break;
    case 4: WaveOscillator::sumInto<4>(bank, out, frames); break;
    // With no oscillator listed, as when the voice is off, out must still be filled.
    default: std::fill_n(out, frames, 0.0f); break;
    }
}

int32_t SynthVoice::endStretch(const Stretch& stretch, float* out, int32_t frames) {
    if (stretch.scaled) {
        passHeld(frames);
        return frames;
    }
    const int32_t off = apply(out, frames);
    // The oscillators stop with the envelope. Stealing may wake an ended voice with a
    // fast release and no new start, so they must stand where the envelope ended.
    if (off < frames - 1)
        for (int k = 0; k < stretch.count; ++k) {
            // sum has moved the phases over the whole stretch. With 64 frames and off at 9, they
            // return to the saved start and take 10 steps; with off at 63 or 64 they already stand
            // right.
            stretch.oscillators[k]->phase = stretch.phases[k];
            stretch.oscillators[k]->advance(off + 1);
        }
    return off;
}
