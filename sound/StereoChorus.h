// The channel's stereo chorus: a modulated delay line per side, subtracted from the
// dry signal, with feedback within each side and cross-feed between them. It passes
// the dry signal through at no cost while its volume is (almost) zero or its output
// has been silent for a while.
#pragma once

#include <cstdint>
#include <vector>

class StereoChorus {
public:
    StereoChorus();

    // Delays stay the same in milliseconds and the LFO in Hz whatever the rate. Clears
    // the delay lines; allocates nothing.
    void setSampleRate(double rate);
    // Indices 0..7; answers false for any other.
    bool setParameter(int index, float value);
    void clear();
    // Runs `frames` frames of the inputs through the chorus and adds its outputs to
    // outL/outR, which must not overlap the inputs. Any split of the frames into calls
    // gives the same outputs.
    void addTo(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);
    // Frames side by side with AVX2 (where the processor has it; the default) or one by
    // one, the plain way; the outputs are the same.
    void setWide(bool on);
    // True while zero inputs would leave everything as it is and output 0.
    bool idle() const { return bypassed() && !buffersDirty; }

private:
    struct Side {
        std::vector<float> buffer;
        float depth = 0.01f;
        float freq = 0.0f;
        float feedback = 0.0f;
        float readPos = 0.0f;
        int32_t sweep = 0;
        float lfoScale = 1.0f;
        float lfoStep = 0.0f;
        float lfoPhase = 0.0f;
    };

    bool bypassed() const { return volume < 0.001f || silentRun > 4000; }
    void setDepth(Side& side, float value);
    void setFreq(Side& side, float value);
    int32_t passThrough(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);
    void runActive(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);
    void sweepReadPositions(int32_t frames, float* posL, float* posR);
    // A side's read positions after its LFO has moved on to each of `phases`.
    void readPositions(Side& side, const float* phases, int32_t frames, float* positions) const;
    float readPosition(const Side& side, float phase, int32_t w) const;

    const float* sine;  // the shared LFO table
    float volume = 0.0f;
    float width = 0.0f;
    float sampleRate = 44100.0f;
    int32_t bufferLength = 2205;
    int32_t writeIndex = 0;
    Side left, right;
    int32_t silentRun = 0;
    bool buffersDirty = true;
    bool wide;
};
