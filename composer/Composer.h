// The generative engine: per instrument, when the next note starts, how long it
// lasts, its pitch and its sound vector, in Create mode (live or looping a phrase)
// or Replay mode (the recording).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/ComposerBase.h"
#include "composer/EventList.h"
#include "composer/LoopDecider.h"
#include "composer/NoteEventPool.h"
#include "composer/PhraseMemory.h"

class PhraseBarListener;

class Composer : public ComposerBase, public LoopDecider {
public:
    // (instruments, range block size 2X, range stride 2, composer block size 20,
    //  range blocks, scale size 12, lowest note offset -48, pitch count 96, scale blocks,
    //  duration count 16, bar slot count 16, rhythm blocks)
    Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
             float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
             float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks);
    ~Composer() override;

    // NoteSource
    float nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                        float previousDuration, int instrument) override;
    float* noteSound(int instrument) override;
    float noteDuration(int instrument) override;
    float notePitch(int instrument) override;
    void restart() override;
    void composePhrase(vst::VstTimeInfo time) override;
    void recomposePhraseBar(int instrument, int bar, vst::VstTimeInfo time) override;

    // LoopDecider
    int decideLoopBar(int instrument, bool decide) override;
    bool loopCounterRunning(int instrument) override;

    // Called by the instrument object.
    void setSpareParameter(float* param);
    void setModeParameter(float* param);
    // Told the phrase bar each instrument plays at every bar crossing (none: nobody).
    void setPhraseBarListener(PhraseBarListener* listener);
    // setting = composer-block slot - 2 (slots 2..13).
    void setComposerParameter(int instrument, int setting, float value);
    bool isRecordingEmpty() const;
    // The phrase state (its first little-endian word is its length), or null while
    // no complete phrase exists. Valid until the next call.
    const uint8_t* phraseState();
    // Loads a phrase state of `size` bytes; a malformed one leaves an empty phrase.
    void loadPhraseState(const uint8_t* buffer, size_t size);

    // For inspection by tests and tools.
    const EventList& recordingList() const { return recording; }
    const PhraseMemory& phraseMemory() const { return *phrase; }
    bool isLooping(int instrument) const { return state[instrument].looping; }

protected:
    float restDuration(int instrument) override;

private:
    bool replaying() const { return modeParam != nullptr && *modeParam != 0.0f; }
    bool echoCheck(int instrument);
    float echoPitch(int instrument);
    void pushHistory(int instrument, float pitch);
    void reportPhraseBar(int instrument, int phraseBar);
    float* phraseNoteSound(int instrument, float* stored);
    // Holds repeatProb and looping off while the live rules compose phrase notes.
    struct LiveOnly;
    // A phrase note by the live rules: its start (negative: none) from a phrase bar's
    // start, then its duration, pitch draw and sound.
    struct Draft {
        float start = -1.0f;
        float duration = 0.0f;
        float draw = 0.0f;
        const float* sound = nullptr;
    };
    Draft draftNote(int instrument, int bar, const vst::VstTimeInfo& time, float previousStart,
                    float previousDuration);

    static constexpr int kHistoryLength = 10;
    // What the composer keeps of one instrument between notes.
    struct InstrumentState {
        // The note being composed, as the recording takes it.
        float eventBar = 0.0f;
        float eventOffset = 0.0f;
        float eventDuration = 0.0f;
        float eventPitch = 0.0f;
        // Looping over the phrase.
        int loopBar = 0;
        int loopCounter;
        bool looping = false;
        bool armed = true;  // a bar crossing may start a loop
        // Settings of the composer block.
        float repeatProb = 0.0f;
        float newPitch = 0.0f;
        float rewritePitch = 0.0f;
        float newSound = 0.0f;
        float rewriteSound = 0.0f;
        float barMask = 0.0f;
        float echoProbability = 0.0f;
        float echoLagLimit = 0.0f;
        float echoCountLimit = 0.0f;
        // Echo: a ring of the last pitches and the echo under way.
        std::array<float, kHistoryLength> pitchHistory{};
        int historyWrite = 0;
        bool historyFull = false;
        int echoLag = 0;
        int echoRemaining = 0;
    };

    float* spareParam = nullptr;
    float* modeParam = nullptr;
    std::vector<InstrumentState> state;
    std::vector<float> scratchSound;
    NoteEventPool pool;
    EventList recording;
    // Two phrases: a new one is composed into the spare and swapped in, so composing
    // on the audio thread never creates a phrase object.
    PhraseMemory phraseA, phraseB;
    PhraseMemory* phrase = &phraseA;
    PhraseMemory* spare = &phraseB;
    PhraseBarListener* barListener = nullptr;
};
