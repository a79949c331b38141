// The six-bar phrase of every instrument, composed ahead with the live rules and
// looped bar by bar. Bar 6 holds each instrument's closing note. Notes keep the
// draw that chose their pitch, so a replayed bar follows later scale and range changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/EventList.h"
#include "composer/LoopDecider.h"

class PhraseMemory : public EventList {
public:
    static constexpr int kBars = 7;  // six phrase bars and the closing bar

    PhraseMemory(NoteEventPool& pool, LoopDecider* decider, int barCount, int instrumentCount,
                 int soundParameterCount, float samplesPerBar);
    ~PhraseMemory() override;

    // Back to an empty, incomplete phrase with the given bar length.
    void reset(float samplesPerBar);

    void append(int instrument, float bar, float offset, float draw, float duration, const float* sound);
    float timeToNext(int bar, double position, int instrument);
    void rewindToCurrentBars();
    bool isComplete() const { return complete; }
    int currentBar(int instrument) const { return playingBar[instrument]; }
    int noteCount(int instrument, int bar) const { return notesInBar[instrument][bar]; }
    const NoteEvent* barStart(int instrument, int bar) const { return barStarts[instrument][bar]; }
    void recordInBar(int instrument, int bar, float position, float draw, float duration,
                     const float* sound, bool first);
    void markRecomposed(int instrument, int bar);
    void jumpToBar(int bar, int instrument);

    // The phrase in its stored byte format, or null while incomplete; valid until the next call.
    const uint8_t* serialize();
    // Rebuilds the phrase from `size` bytes; anything malformed leaves it empty and incomplete.
    void load(const uint8_t* buffer, size_t size);

private:
    bool validState(const uint8_t* buffer, size_t size) const;

    LoopDecider* decider;
    int barCount;
    std::vector<std::array<int, kBars>> notesInBar;
    std::vector<std::array<NoteEvent*, kBars>> barStarts;
    std::vector<int> lastStartedBar;
    std::vector<int> playingBar;
    bool complete = false;
    NoteEvent* lastAdded = nullptr;
    std::vector<bool> restBar;
    std::vector<bool> recomposed;
    std::vector<uint8_t> stateBuffer;
};
