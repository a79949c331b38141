// Per instrument, a time-ordered doubly linked list of notes placed by bar number
// and position, with a cursor: the next note to play, or the place to record.
// Works like a tape laid on the host's bars: recording cuts off everything after
// the cursor, replaying follows it and repositions after a rewind or a jump back.
#pragma once

#include <vector>

#include "composer/NoteEvent.h"
#include "composer/NoteEventPool.h"

class EventList {
public:
    EventList(NoteEventPool& pool, int instrumentCount, int soundParameterCount, float samplesPerBar);
    virtual ~EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    void setSamplesPerBar(float samples);
    // Every instrument repositions at its next query or recording.
    void rewind();
    bool isEmpty() const { return empty; }

    void record(int instrument, float bar, float offset, float pitch, float duration, const float* sound);
    // Cursor onto the first note at or after (bar, position); false when the moment lies
    // before the first note or after the last one.
    bool seek(int instrument, float bar, float position);
    // Samples from the current moment to the cursor's note (wrapped into the bar when it
    // has passed); -1 when nothing is left to play.
    float timeToNext(int bar, double position, int instrument, bool check);
    float currentDuration(int instrument) const;
    float currentPitch(int instrument) const;
    // The cursor note's sound, then the cursor moves on (or the instrument runs out); null without a cursor.
    float* takeSound(int instrument);
    void setCurrentPitch(int instrument, float pitch);
    // A note written into a bar through `slot` (a bar start or the last written note):
    // with replace, it takes the place of the slot note's whole bar; otherwise it
    // follows the slot note. The slot (never null) then holds the new note.
    void insertInBar(int instrument, NoteEvent*& slot, float bar, float position, float pitch,
                     float duration, const float* sound, bool replace);
    void clear();

    const NoteEvent* first(int instrument) const { return head[instrument]; }
    const NoteEvent* current(int instrument) const { return cursor[instrument]; }

protected:
    NoteEvent* newEvent(float bar, float position, float pitch, float duration, const float* sound);
    void linkAfter(int instrument, NoteEvent* at, NoteEvent* event);
    void deleteFrom(NoteEvent* event);
    void clearInstrument(int instrument);

    NoteEventPool& pool;
    int instrumentCount;
    int soundParameterCount;
    std::vector<NoteEvent*> cursor;
    std::vector<NoteEvent*> head;
    std::vector<int> lastBar;
    bool empty = true;
    std::vector<bool> needsSeek;
    float samplesInBar;
    float inverse;
    std::vector<bool> active;
    int serialCounter = 0;
};
