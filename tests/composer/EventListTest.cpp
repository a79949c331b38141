// The recording: the tape-like cut, seeks, the wrap of timeToNext, running out.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "composer/EventList.h"
#include "composer/NoteEventPool.h"

namespace {

constexpr float kS = 1024.0f;  // fractions times kS divide back exactly
constexpr int kX = 3;

struct Tape {
    // The pool comes first because the list is built on it, and members are destroyed in reverse
    // order, so the pool outlives the list.
    NoteEventPool pool{kX, 64};
    EventList list{pool, 4, kX, kS};
    const float sound[kX] = {0.1f, 0.2f, 0.3f};

    void record(float bar, float fraction, float pitch = 0.5f, int i = 0) {
        list.record(i, bar, fraction * kS, pitch, 0.25f, sound);
    }
    std::vector<std::pair<float, float>> notes(int i = 0) const {
        std::vector<std::pair<float, float>> out;
        for (const NoteEvent* e = list.first(i); e != nullptr; e = e->next) out.push_back({e->bar, e->position});
        return out;
    }
};

using Notes = std::vector<std::pair<float, float>>;

}  // namespace

// After a rewind the first recording drops the notes from its own moment on and then appends
// itself: 4/0.5 recorded over 4/0, 4/0.5 and 5/0.25 leaves 4/0 and the new 4/0.5. A list with a
// single note is the exception, as the new note follows it even when it is earlier.
TEST(EventList, RecordingAfterARewindCutsFromTheSoughtBar) {
    const struct {
        const char* name;
        Notes before;
        std::pair<float, float> recorded;
        Notes after;
    } cases[] = {
        {"same moment replaces the later notes", {{4, 0.0f}, {4, 0.5f}, {5, 0.25f}}, {4, 0.5f}, {{4, 0.0f}, {4, 0.5f}}},
        {"before everything starts over", {{4, 0.0f}, {4, 0.5f}, {5, 0.25f}}, {2, 0.0f}, {{2, 0.0f}}},
        {"a single note is followed", {{4, 0.0f}}, {2, 0.0f}, {{4, 0.0f}, {2, 0.0f}}},
        {"a later bar keeps the bars before", {{4, 0.0f}, {5, 0.5f}, {6, 0.25f}}, {5, 0.75f}, {{4, 0.0f}, {5, 0.5f}, {5, 0.75f}}},
    };
    for (const auto& c : cases) {
        Tape tape;
        for (const auto& [bar, f] : c.before) tape.record(bar, f);
        tape.list.rewind();
        // The pitch 0.9 differs from the 0.5 of the earlier notes, so the check of current() can
        // tell the new note from an old one at the same place.
        tape.record(c.recorded.first, c.recorded.second, 0.9f);
        EXPECT_EQ(tape.notes(), c.after) << c.name;
        EXPECT_EQ(tape.list.current(0)->pitch, 0.9f) << c.name;
        EXPECT_FALSE(tape.list.isEmpty());
    }
}

// Whole bars in the offset move into the bar number: bar 7 with 1.25 becomes bar 8 with 0.25, and
// bar 8 with 2.0 becomes bar 10 with 0.
TEST(EventList, RecordingWithoutRewindAppendsAndOffsetsAreNormalized) {
    Tape tape;
    EXPECT_TRUE(tape.list.isEmpty());
    tape.record(7, 1.25f);
    tape.record(8, 0.5f);
    tape.record(8, 2.0f);
    EXPECT_EQ(tape.notes(), (Notes{{8, 0.25f}, {8, 0.5f}, {10, 0.0f}}));
    EXPECT_EQ(tape.list.first(0)->startFlag, 1);
    EXPECT_EQ(tape.list.first(0)->next->startFlag, 0);
    EXPECT_EQ(tape.list.first(1), nullptr);  // other instruments untouched
}

// The note sits at 8/0.25. From 8/0.3 it is 0.05 late, so it is due in 1 - 0.05 = 0.95 bar, and
// from 7/0.5 it lies 0.5 + 0.25 = 0.75 ahead. Standing exactly on it gives 0, not a whole bar.
TEST(EventList, TimeToNextWrapsAPassedNoteIntoTheNextBar) {
    const struct {
        int bar;
        float position;  // fraction of a bar
        float expected;  // fraction of a bar
    } cases[] = {{8, 0.3f, 0.95f}, {8, 0.1f, 0.15f}, {7, 0.5f, 0.75f}, {8, 0.25f, 0.0f}};
    for (const auto& c : cases) {
        Tape tape;
        tape.record(8, 0.25f);
        tape.list.rewind();
        EXPECT_NEAR(tape.list.timeToNext(c.bar, c.position * kS, 0, true), c.expected * kS, 1e-3)
            << c.bar << " " << c.position;
    }
}

// The answer is false on both sides of the recording, yet the cursor still lands on a note: the
// first for 0/0, the last for 3/0.7. Between notes it moves on, so 2/0.6 finds 3/0.
TEST(EventList, SeekFindsTheFirstNoteAtOrAfterAMoment) {
    Tape tape;
    for (const float bar : {1.0f, 2.0f, 3.0f}) {
        tape.record(bar, 0.0f);
        tape.record(bar, 0.5f);
    }
    const struct {
        float bar, fraction;
        bool found;
        std::pair<float, float> cursor;
    } cases[] = {{2, 0.5f, true, {2, 0.5f}}, {2, 0.6f, true, {3, 0.0f}}, {0, 0.0f, false, {1, 0.0f}},
                 {1, 0.0f, true, {1, 0.0f}}, {3, 0.7f, false, {3, 0.5f}}, {1, 0.2f, true, {1, 0.5f}}};
    // One tape serves all cases, so seeks run backwards as well as forwards from where the last
    // one left the cursor.
    for (const auto& c : cases) {
        EXPECT_EQ(tape.list.seek(0, c.bar, c.fraction * kS), c.found) << c.bar << " " << c.fraction;
        EXPECT_EQ(tape.list.current(0)->bar, c.cursor.first);
        EXPECT_EQ(tape.list.current(0)->position, c.cursor.second);
    }
}

// takeSound also steps to the next note, which is why the pitch is 0.7 after the first call. Past
// the last note timeToNext answers -1 until a rewind makes the notes available again.
TEST(EventList, TakingTheLastSoundRunsTheInstrumentOut) {
    Tape tape;
    tape.record(0, 0.0f);
    tape.record(0, 0.5f, 0.7f);
    tape.list.rewind();
    EXPECT_GE(tape.list.timeToNext(0, 0.0, 0, true), 0.0f);
    tape.list.takeSound(0);
    EXPECT_NEAR(tape.list.timeToNext(0, 0.1 * kS, 0, true), 0.4f * kS, 1e-3);
    EXPECT_EQ(tape.list.currentPitch(0), 0.7f);
    const float* last = tape.list.takeSound(0);
    EXPECT_EQ(last[2], 0.3f);
    EXPECT_EQ(tape.list.timeToNext(0, 0.6 * kS, 0, true), -1.0f);
    EXPECT_EQ(tape.list.timeToNext(1, 0.0, 1, true), -1.0f);  // never recorded
    tape.list.rewind();
    EXPECT_GE(tape.list.timeToNext(0, 0.0, 0, true), 0.0f);
}

// 2500 events need three slabs of 1000. Once they are released, those 2500 blocks and the 500 not
// yet handed out cover the next 3000 requests exactly, so a block lost on release would show as a
// fourth slab.
TEST(NoteEventPool, ReusesReleasedBlocksBeforeGrowing) {
    NoteEventPool pool(38, 1000);
    std::vector<NoteEvent*> events;
    for (int k = 0; k < 2500; ++k) {
        events.push_back(pool.allocate());
        // Entry 37 is the last of the 38 sound values, where a block that is too small would run
        // into its neighbour.
        events.back()->sound[37] = float(k);
    }
    EXPECT_EQ(pool.slabCount(), 3u);
    for (int k = 0; k < 2500; ++k) ASSERT_EQ(events[k]->sound[37], float(k));  // blocks do not overlap
    for (NoteEvent* e : events) pool.release(e);
    for (int k = 0; k < 3000; ++k) pool.allocate();
    EXPECT_EQ(pool.slabCount(), 3u);
}
