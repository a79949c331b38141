/*
 * Keeps every instrument's notes in a doubly linked list and moves one cursor through it for both
 * recording and playing. Sample offsets become fractions of a bar on the way in and samples again
 * in timeToNext. For one note, timeToNext finds it, the duration and pitch queries read it, and
 * takeSound comes last because it moves the cursor on. rewind only sets flags; the next query or
 * recording does the repositioning.
 */
#include "composer/EventList.h"

#include <algorithm>
#include <cmath>

EventList::EventList(NoteEventPool& pool, int instrumentCount, int soundParameterCount,
                     float samplesPerBar)
    : pool(pool),
      instrumentCount(instrumentCount),
      soundParameterCount(soundParameterCount),
      cursor(instrumentCount, nullptr),
      head(instrumentCount, nullptr),
      lastBar(instrumentCount, -10),
      needsSeek(instrumentCount, true),
      samplesInBar(samplesPerBar),
      inverse(1.0f / samplesPerBar),
      active(instrumentCount, false) {}

EventList::~EventList() { clear(); }

// Stored notes hold fractions of a bar, so a new bar length leaves them untouched. It must not be
// zero, since its inverse is taken.
void EventList::setSamplesPerBar(float samples) {
    samplesInBar = samples;
    inverse = 1.0f / samples;
}

void EventList::rewind() {
    std::fill(needsSeek.begin(), needsSeek.end(), true);
    std::fill(active.begin(), active.end(), true);
    std::fill(lastBar.begin(), lastBar.end(), -10);
}

NoteEvent* EventList::newEvent(float bar, float position, float pitch, float duration,
                               const float* sound) {
    NoteEvent* event = pool.allocate();
    event->bar = bar;
    event->position = position;
    event->pitch = pitch;
    event->duration = duration;
    std::copy(sound, sound + soundParameterCount, event->sound);
    event->serial = serialCounter++;
    event->tag = 0;
    return event;
}

void EventList::linkAfter(int instrument, NoteEvent* at, NoteEvent* event) {
    event->prev = at;
    // A null `at` puts the event in front of the list; the old head is read here before it is
    // overwritten below.
    event->next = at != nullptr ? at->next : head[instrument];
    if (event->next != nullptr) event->next->prev = event;
    if (at != nullptr)
        at->next = event;
    else
        head[instrument] = event;
}

// Releases `event` and everything after it; the caller fixes the link that led to it.
void EventList::deleteFrom(NoteEvent* event) {
    while (event != nullptr) {
        // Read before the release, which hands the block back to the pool's free list.
        NoteEvent* next = event->next;
        pool.release(event);
        event = next;
    }
}

void EventList::clearInstrument(int instrument) {
    deleteFrom(head[instrument]);
    head[instrument] = cursor[instrument] = nullptr;
}

void EventList::clear() {
    for (int i = 0; i < instrumentCount; ++i) clearInstrument(i);
    empty = true;
}

bool EventList::seek(int instrument, float bar, float position) {
    const float f = position * inverse;
    // The first loop steps back while the previous note still qualifies, the second forward until
    // one does. The cursor moves even when the result is false: past the end it rests on the last
    // note.
    NoteEvent* at = cursor[instrument] != nullptr ? cursor[instrument] : head[instrument];
    if (at == nullptr) return false;
    while (at->prev != nullptr && at->prev->atOrAfter(bar, f)) at = at->prev;
    while (!at->atOrAfter(bar, f) && at->next != nullptr) at = at->next;
    cursor[instrument] = at;
    if (!at->atOrAfter(bar, f)) return false;  // past the last note
    const bool strictlyAfter = at->bar > bar || (at->bar == bar && at->position > f);
    // If the list starts at bar 2, position 0.25, seeking the start of bar 2 gives false although
    // the cursor is on that note; an exact hit gives true.
    return !(at->prev == nullptr && strictlyAfter);  // false before the first note
}

void EventList::record(int instrument, float bar, float offset, float pitch, float duration,
                       const float* sound) {
    const int i = instrument;
    float f = offset * inverse;
    active[i] = true;
    empty = false;
    // Normalized position, computed first: the cut below compares the raw one.
    float noteBar = bar, notePosition = f;
    // With 1000 samples per bar, offset 1250 in bar 3 gives 1.25 and is stored as bar 4, position
    // 0.25.
    if (notePosition >= 1.0f) {
        const float whole = std::floor(notePosition);
        notePosition -= whole;
        noteBar += whole;
    }
    NoteEvent* event = newEvent(noteBar, notePosition, pitch, duration, sound);
    NoteEvent* at = cursor[i];
    if (at == nullptr) {
        event->startFlag = 1;
        linkAfter(i, nullptr, event);
        cursor[i] = event;
        return;
    }
    bool found = true;
    if (at->bar >= bar && needsSeek[i]) {
        found = seek(i, bar, 0.0f);
        needsSeek[i] = false;
        at = cursor[i];
    }
    if (at->next == nullptr) {
        linkAfter(i, at, event);
    } else if (found) {
        // Stepping back one note makes the new note replace one at exactly the same moment.
        if (at->prev != nullptr && at->bar == bar && at->position == f) at = at->prev;
        deleteFrom(at->next);
        // linkAfter reads this link, so it must not still lead to the notes just released.
        at->next = nullptr;
        linkAfter(i, at, event);
    } else {
        // The note lies before everything recorded: the instrument's recording starts over.
        clearInstrument(i);
        event->startFlag = 1;
        linkAfter(i, nullptr, event);
    }
    cursor[i] = event;
}

float EventList::timeToNext(int bar, double position, int instrument, bool check) {
    const int i = instrument;
    if (needsSeek[i] || (check && lastBar[i] > bar)) {
        seek(i, static_cast<float>(bar), static_cast<float>(position));
        needsSeek[i] = false;
    } else if (!active[i]) {
        return -1.0f;
    }
    const NoteEvent* at = cursor[i];
    if (at == nullptr) return -1.0f;
    lastBar[i] = bar;
    // With 1000 samples per bar, at bar 3, sample 900, a note at bar 4, position 0.25 is 1250 -
    // 900 = 350 samples away. The same position in bar 3 gives -650, which the wrap below also
    // turns into 350.
    double t = static_cast<double>(((at->bar - static_cast<float>(bar)) + at->position) * samplesInBar) - position;
    if (t < 0.0) t += samplesInBar;
    return static_cast<float>(t);
}

float EventList::currentDuration(int instrument) const {
    return cursor[instrument] != nullptr ? cursor[instrument]->duration : 0.0f;
}

float EventList::currentPitch(int instrument) const {
    return cursor[instrument] != nullptr ? cursor[instrument]->pitch : 0.0f;
}

void EventList::setCurrentPitch(int instrument, float pitch) {
    if (cursor[instrument] != nullptr) cursor[instrument]->pitch = pitch;
}

float* EventList::takeSound(int instrument) {
    NoteEvent* at = cursor[instrument];
    if (at == nullptr) return nullptr;
    // On the last note the cursor stays put and the instrument goes inactive instead, so
    // timeToNext returns -1 until a rewind or a new note.
    if (at->next != nullptr)
        cursor[instrument] = at->next;
    else
        active[instrument] = false;
    return at->sound;
}

void EventList::insertInBar(int instrument, NoteEvent*& slot, float bar, float position, float pitch,
                            float duration, const float* sound, bool replace) {
    const int i = instrument;
    active[i] = true;
    empty = false;
    NoteEvent* after = slot;
    if (replace) {
        // Take out the slot note's bar, from the slot note on.
        const float slotBar = std::trunc(slot->bar);
        after = slot->prev;
        NoteEvent* end = slot;
        while (end != nullptr && std::trunc(end->bar) == slotBar) end = end->next;
        if (after != nullptr)
            after->next = end;
        else
            head[i] = end;
        if (end != nullptr) {
            // Ends the removed run so that deleteFrom stops before `end`; this has to happen while
            // end->prev still points into that run.
            end->prev->next = nullptr;
            end->prev = after;
        }
        deleteFrom(slot);
        serialCounter = 0;
    }
    NoteEvent* event = newEvent(bar, position, pitch, duration, sound);
    linkAfter(i, after, event);
    // The cursor may have stood in the bar just taken out.
    if (replace) cursor[i] = event;
    slot = event;
}
