// Resonant low-pass of one voice: two cascaded two-pole sections with coefficients
// from a cotangent table, an output gain that falls as the resonance rises, a
// dry/filtered mix, and an idle state that costs nothing while the voice is silent.
#pragma once

#include <cstdint>

class VoiceFilter {
public:
    VoiceFilter();

    // The cutoff stays at the same frequency in Hz whatever the rate.
    void setSampleRate(double rate);
    // 0 cutoff, 1 resonance, 2 q, 3 mix; other indices do nothing.
    void setParameter(int index, float value);
    float getParameter(int index) const;
    float process(float x);
    // setParameter(0, cutoffs[n]) and process(in[n]) for every frame, the states in
    // registers; the coefficients are recomputed only where the cutoff leaves its
    // dead band.
    void process(const float* in, const float* cutoffs, float* out, int32_t frames);
    void clear();

    int32_t getQuietOutputRun() const { return quietOutputRun; }
    float getCutoffTarget() const { return cutoffTarget; }
    float getOutGain() const { return outGain; }

private:
    // Runs process in lanes, on this class's state.
    friend class FilterLanes;

    void updateDamping();
    void updateCoefficients();
    void updateDryShare();

    float cutoffParam = 1.0f;
    float cutoff = 0.5f;
    float cutoffTarget = 0.5f;
    float resonance = 0.25f;
    float q = 0.1f;
    float mix = 0.0f;
    float k1 = 0.0f, k2 = 0.0f;
    float shape = 3.0f;
    float norm = 1.0f;
    float maxCutoff = 0.85f;
    // Each section's coefficients; the last one negated, as the state takes it times the
    // section's output: one multiply, with the same bits as negating the output first
    // (but for the sign of a NaN).
    float g1 = 0.0f, c11 = 0.0f, negC12 = 0.0f;
    float g2 = 0.0f, c21 = 0.0f, negC22 = 0.0f;
    float outGain = 1.0f;
    float gainStep = 0.0f;
    int32_t gainRampLeft = 0;
    int32_t zeroInputRun = 1000;
    int32_t quietOutputRun = 1000;
    bool dirty = false;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    // 44100 / rate: the normalised cutoff at the host rate.
    float rateScale = 1.0f;
    // The most x1 may be: below 44.1 kHz the cutoff stays well below Nyquist.
    float argumentLimit = 1.0f;
    // Shares of the filtered and the unfiltered signal in the output: (1 - mix) scaled
    // by wetShare, and the rest. wetShare is 1 unless the cutoff was limited.
    float wetShare = 1.0f;
    float dryShare = 0.0f;
};
