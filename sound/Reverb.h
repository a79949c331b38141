// The channel's reverb, run in place over its output pair: a low-passed mono input
// goes into one early-reflection line read by six taps spaced from the room size;
// input and reflections
// feed eight damped combs and four series all-passes per side (the public-domain
// Freeverb structure and tunings); dry, early and wet signals are mixed with a width.
#pragma once

#include <cstdint>
#include <vector>

class Reverb {
public:
    Reverb();

    // Delay lengths scale with the rate and the damping poles are moved so that the
    // decay time and tone stay the same. Clears all lines; allocates nothing.
    void setSampleRate(double rate);
    // 0 Feedback, 1 Damping, 2 RoomSize, 3 Early Reflections, 4 Width, 5 Mix level.
    void setParameter(int index, float value);
    float getParameter(int index) const;
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                 int32_t stride);
    void mute();
    // Lanes of 8 or more, where the processor has AVX2: the combs eight frames at a time
    // and the all-passes eight frames wide; 16, where it has AVX-512 (the default there):
    // those eight frames with both sides' combs in one register. Fewer: the combs frame
    // by frame, the plain reference, and the all-passes four wide.
    void setWidth(int lanes);

    static constexpr int kTaps = 6;
    static constexpr int kAllpasses = 4;  // in series on each side
    float getCombFeedback() const { return roomSize; }
    float getWet() const { return wet; }
    float getDry() const { return dry; }

private:
    struct Line {
        float* buffer = nullptr;  // in `memory`
        int32_t size = 1;
        int32_t index = 0;
    };
    static constexpr int kCombs = 8;
    // A side's combs, run side by side: one lane of a register per comb.
    struct CombBank {
        float* buffer[kCombs] = {};  // in `memory`
        int32_t size[kCombs] = {};
        int32_t index[kCombs] = {};
        float store[kCombs] = {};
    };
    // Frames mixed at a time: the signal between stages waits in arrays this long.
    static constexpr int32_t kBlock = 128;

    // The mono comb input of up to kBlock frames (strided) into `combIn`; the early
    // reflections' share of the output into `earlyPart`; the plain mono input into
    // `mono`. With `echo`, the line is left to be written later and `echo` holds what
    // the reflections feed back into it.
    void runEarly(const float* inL, const float* inR, int32_t frames, int32_t stride,
                  float* combIn, float* earlyPart, float* mono, float* echo);
    // With `mono`, also the early low-pass over it into `lowpassed`.
    void runCombs(const float* input, float* sumL, float* sumR, int32_t frames, const float* mono,
                  float* lowpassed);
    int32_t shortestTap() const;
    // A side's all-passes in series over its sum of combs, in place.
    void runAllpasses(Line (&lines)[kAllpasses], float* signal, int32_t frames) const;
    void runBlock(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                  int32_t stride);

    void update();
    void setLowpass(float k);
    void layoutTaps(float extent);
    void sizeLines();
    void updateIdleAfter();
    // A one-pole coefficient tuned at 44100 Hz, moved so its corner stays in Hz.
    float scaledPole(float pole) const;

    float feedbackParam = -100.0f;
    float mixParam = -1.0f;
    float roomSizeParam = 0.0f;
    float earlyMix = 0.0f;
    float earlyDry = 1.0f;
    float inputGain = 0.015f;
    float roomSize = 0.0f;
    float damp = -1.0f;
    float combDamp1 = 0.0f, combDamp2 = 1.0f;
    float wet = 0.0f, dry = 0.0f;
    float wet1 = 0.0f, wet2 = 0.0f;
    float width = 0.0f;
    float earlyFeedback = 0.005f;
    float roomExtent = -1.0f;
    float earlyOut = 0.0f;
    int32_t silentRun = 0;
    int32_t idleAfter = 100;  // quiet samples after which silent input gives zeros
    float lowpassK = -1.0f;
    float lowpassCoef = 0.0f;
    float lowpassGain = 1.0f;
    float lowpassState = 0.0f;
    int32_t tapSizes[kTaps] = {};
    float tapGain[kTaps] = {};
    float* early = nullptr;  // kTapCapacity samples in `memory`
    int32_t earlyWrite = 0;
    CombBank combL, combR;
    Line allpassL[kAllpasses], allpassR[kAllpasses];
    // Every line's samples in one block, sized for the highest rate.
    std::vector<float> memory;
    double rateScale = 1.0;  // rate / 44100
    bool wide = false;
    bool wide16 = false;  // the combs' eight frames with AVX-512
};
