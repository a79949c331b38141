// The player's view of the composer: per instrument, when the next note starts
// and what it is. The operations are called in this order for one note:
// nextNoteStart, noteDuration, samplesPerBar, notePitch, noteSound.
#pragma once

#include "platform/vst/VstAbi.h"

class NoteSource {
public:
    explicit NoteSource(int instrumentCount) : instrumentCount(instrumentCount) {}
    NoteSource(const NoteSource&) = delete;
    NoteSource& operator=(const NoteSource&) = delete;

    // Start of the next note in samples from the block start; negative: no note now.
    virtual float nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                                float previousDuration, int instrument) = 0;
    // The note's X sound values; valid until the next noteSound call.
    virtual float* noteSound(int instrument) = 0;
    // Duration in bars.
    virtual float noteDuration(int instrument) = 0;
    // Normalized pitch (index + 0.1) / 96.
    virtual float notePitch(int instrument) = 0;
    virtual double samplesPerBar() = 0;
    virtual void restart() = 0;
    virtual bool wasInterrupted() = 0;
    virtual void reseed() = 0;
    virtual void composePhrase(vst::VstTimeInfo time) = 0;
    virtual void recomposePhraseBar(int instrument, int bar, vst::VstTimeInfo time) = 0;
    virtual ~NoteSource() = default;

    int instrumentCount;
};
