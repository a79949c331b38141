// The generative engine: per instrument, when the next note starts, how long it
// lasts, its pitch and its sound vector, in Create mode (live or looping a phrase)
// or Replay mode (the recording).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/LoopDecider.h"
#include "composer/NoteSource.h"

class InstrumentEditor;

class Composer : public NoteSource, public LoopDecider {
public:
    // (instruments, range block size 2X, range stride 2, composer block size 20,
    //  range blocks, scale size 12, lowest note offset, pitch count 96, scale blocks,
    //  duration count 16, bar slot count 16, rhythm blocks, 96, -48)
    Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
             float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
             float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks,
             int unusedPitchCount, int unusedNoteOffset);
    ~Composer() override;

    // NoteSource
    float nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                        float previousDuration, int instrument, int flag) override;
    float* noteSound(int instrument) override;
    float noteDuration(int instrument) override;
    float notePitch(int instrument) override;
    double samplesPerBar() override;
    void restart() override;
    bool wasInterrupted() override;
    void reseed() override;
    void composePhrase(vst::VstTimeInfo time) override;
    void recomposePhraseBar(int instrument, int bar, vst::VstTimeInfo time) override;

    // LoopDecider
    int decideLoopBar(int instrument, bool decide) override;
    bool loopCounterRunning(int instrument) override;

    // Called by the instrument object.
    void setSpareParameter(float* param);
    void setModeParameter(float* param);
    void setEditor(InstrumentEditor* editor);
    // Folds a MIDI key into -5..+6 semitones.
    void setTranspose(int key);
    void scaleChanged(int instrument);
    // Rewrites the instrument's rhythm block: only durations 12 and 13 keep their
    // weights, every bar weight takes bar weight 0's value.
    void rhythmBlockChanged(int instrument);
    // setting = composer-block slot - 2 (slots 2..13).
    void setComposerParameter(int instrument, int setting, float value);
    bool isRecordingEmpty() const;
    // The phrase state (its first little-endian word is its length), or null while
    // no complete phrase exists. Valid until the next call.
    const uint8_t* phraseState();
    // Loads a phrase state of `size` bytes; a malformed one leaves an empty phrase.
    void loadPhraseState(const uint8_t* buffer, size_t size);

    // Makes the random stream reproducible (renders and tests).
    void setSeed(uint32_t seed);

    int transpose() const { return transpose_; }

private:
    int rangeBlockSize;
    int rangeStride;
    int composerBlockSize;
    std::vector<float*> rangeBlocks;
    int scaleSize;
    std::vector<float*> scaleBlocks;
    int durationCount;
    int barSlotCount;
    std::vector<float*> rhythmBlocks;
    float* spareParam = nullptr;
    float* modeParam = nullptr;
    InstrumentEditor* editor = nullptr;
    int transpose_ = 0;
    std::vector<uint8_t> scaleDirty;
    std::vector<uint8_t> rhythmDirty;
    std::vector<float> repeatProb, spareSlot9, newPitch, rewritePitch, barMask1, barMask2,
        newSound, rewriteSound, echoProbability, echoLagLimit, echoCountLimit;
};
