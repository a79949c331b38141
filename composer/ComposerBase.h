// The live rules of the composer: where the next note starts (placement), how
// long it lasts (duration), its pitch and its sound, drawn from the weights and
// ranges in the instrument's parameter array. The rules read `params` directly,
// so every change takes effect at the next decision.
#pragma once

#include <cstdint>
#include <vector>

#include "composer/NoteSource.h"
#include "composer/RandomSource.h"

class ComposerBase : public NoteSource {
public:
    ComposerBase(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
                 float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
                 float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks);

    // Placement rule: start rule for an instrument's first note, continuation rule after it.
    // Answers -1 (no note) while the time record gives no usable bar length.
    float nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                        float previousDuration, int instrument) override;
    // Live sound rule: one draw per sound parameter between its low and high value.
    float* noteSound(int instrument) override;
    // Duration rule.
    float noteDuration(int instrument) override;
    // Live pitch rule: a band of the scale-weighted distribution, transposed.
    float notePitch(int instrument) override;
    double samplesPerBar() override;
    void restart() override;
    bool wasInterrupted() override;
    void reseed() override;

    void setSeed(uint32_t seed);
    // Folds a MIDI key into -5..+6 semitones.
    void setTranspose(int key);
    int transpose() const { return transposition; }
    void scaleChanged(int instrument);
    // Rewrites the instrument's rhythm block: only durations 12 and 13 keep their
    // weights, every bar weight takes bar weight 0's value.
    void rhythmBlockChanged(int instrument);

protected:
    // Takes the bar length from the time record; false (timing left as it was)
    // when tempo, sample rate or time signature give no usable bar length.
    bool updateTiming(const vst::VstTimeInfo& time);
    // Timing usable, instrument known, positions and durations finite.
    bool acceptRequest(const vst::VstTimeInfo& time, double posInBar, float previousStart,
                       float previousDuration, int instrument);
    // Weights and chances from a host may be anything; outside 0..1 (or NaN) they act as the nearest end.
    bool isInstrument(int instrument) const { return instrument >= 0 && instrument < instrumentCount; }
    // The rests of the continuation rule; the composer takes them from the phrase while looping.
    virtual float restDuration(int instrument);
    // Transposed normalized pitch of the index that a stored draw selects in the current
    // scale and range (phrase notes keep draws, so they follow later scale changes).
    float phrasePitch(int instrument, float draw);
    // The draw that phrasePitch turns into `pitch` under the current scale and range;
    // false when no draw can (the pitch lies outside the range band or has no weight).
    bool drawForPitch(int instrument, float pitch, float& draw);
    // Fresh value between low and high of the instrument's sound parameter.
    float soundValue(int instrument, int parameter);
    float unitDraw() { return randomSource.unitDraw(); }
    int draw() { return randomSource.draw(); }

    RandomSource randomSource;
    int soundParameterCount;
    int rangeBlockSize;
    int rangeStride;
    std::vector<float*> rangeBlocks;
    int scaleSize;
    std::vector<float*> scaleBlocks;
    int durationCount;
    int barSlotCount;
    int rhythmBlockSize;
    std::vector<float*> rhythmBlocks;
    std::vector<bool> scaleWasChanged;
    std::vector<bool> rhythmWasChanged;
    int composerBlockSize;
    double barsPerSample;
    double slotsPerSample;
    std::vector<float> soundVector;  // X per instrument
    bool interrupted = false;
    double samplesPerSlot;
    std::vector<bool> firstNote;
    std::vector<float> pitchTable;     // pitchCount per instrument
    std::vector<float> durationTable;  // durationCount per instrument
    int pitchCount;
    float pitchStep;
    float pitchBias;
    int pitchClassOfIndex0;
    std::vector<float> durations;
    double samplesInBar;
    float* composerBlock;
    int transposition = 0;
    std::vector<bool> barWeightsZero;

private:
    struct SlotPosition {
        long slot;      // 0 .. barSlotCount - 1
        double offset;  // samples past the slot's start
    };
    SlotPosition slotPosition(double position) const;
    float barWeight(long slot, int instrument);
    float startRule(double posInBar, int instrument);
    float continuationRule(double posInBar, float previousStart, float previousDuration, int instrument);
    void buildPitchTable(int instrument);
    void refreshPitchTable(int instrument);
    // First pitch index whose cumulative weight exceeds the draw's place in the range band; -1 if none.
    int pitchIndex(int instrument, float draw) const;
    int transposed(int index) const;
    float normalizedPitch(int index) const { return static_cast<float>(index) * pitchStep + pitchBias; }
};
