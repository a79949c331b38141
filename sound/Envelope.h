// Amplitude envelope of a synthesizer voice: attack, decay, a hold at sustain level
// whose length the note fixes in advance, release. There is no note-off.
#pragma once

#include <cstdint>

class Envelope {
public:
    enum Stage : int32_t { Attack = 0, Decay = 1, Hold = 2, Release = 3, Off = 4 };

    Envelope();
    virtual ~Envelope() = default;

    void setup(float attackMs, float decayMs, float holdSamples, float sustain, float releaseMs);
    void start();
    void switchOff();
    // Enters the release now; the level reaches 0 after n more samples.
    void fastRelease(int32_t n);
    // Advances one sample and answers x times the level.
    float step(float x);
    // step over a stretch, in place: each stage runs as a ramp up to its end, the
    // sample that changes stage goes through step. Answers the index of the frame
    // after which the envelope was off (frames if it is still on).
    int32_t apply(float* x, int32_t frames);
    // True if apply over the next frames would multiply each by one level, held: no
    // stage ends inside them and the level does not move.
    bool holdsFor(int32_t frames, float& held) const;
    // apply over frames that holdsFor answered true for, once they were multiplied by
    // the held level elsewhere: only the counters move.
    void passHeld(int32_t frames) {
        stageCount += frames;
        age += frames;
    }

    bool isOff() const { return stage == Off; }
    int32_t getStage() const { return stage; }
    int32_t getAge() const { return age; }
    float getLevel() const { return level; }

protected:
    int32_t sampleRate = 44100;

private:
    // The current stage's length and the level's step in each of its frames before the last.
    void stageRamp(int32_t& limit, float& slope) const;

    int32_t stageCount = 0;
    int32_t attackSamples = 0;
    int32_t decaySamples = 0;
    int32_t holdSamples = 0;
    int32_t releaseSamples = 0;
    float attackStep = 1.0f;
    float decayStep = 1.0f;
    float sustain = 0.0f;
    float releaseStep = 1.0f;
    int32_t age = 0;
    int32_t stage = Off;
    float level = 0.0f;
};
