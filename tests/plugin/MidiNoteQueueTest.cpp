/*
 * Checks how queued note events split an audio block and which keys count as held afterwards.
 * Events go in with a frame offset, and each call to next() returns the frames to render before
 * the following event, or the whole remainder if none is due. The tests therefore insert first,
 * then step through blocks, and only then read the held count and last key, which change as events
 * are consumed rather than when they are inserted. The later tests cover offsets carried across
 * blocks, ordering, and the capacity limit.
 */
#include "plugin/MidiNoteQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a raw channel message. The status byte includes the channel, so 0x91 is a note-on on the
// second channel.
vst::VstMidiEvent note(int status, int key, int velocity, int offset) {
    vst::VstMidiEvent e{};
    e.type = vst::kVstMidiType;
    e.byteSize = sizeof(e);
    e.deltaFrames = offset;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(key);
    e.midiData[2] = static_cast<char>(velocity);
    return e;
}

// Cuts a block of `frames` the way block processing does: the segment lengths.
std::vector<int> segments(MidiNoteQueue& queue, int frames) {
    // A zero-length segment consumes an event without using up frames. Three note-ons at 50 in 256
    // frames thus give 50, 0, 0 and then 206.
    std::vector<int> result;
    for (int remaining = frames; remaining > 0;) {
        const int d = queue.next(remaining);
        remaining -= d;
        result.push_back(d);
    }
    return result;
}

}  // namespace

TEST(MidiNoteQueue, CutsTheBlockAtDueEvents) {
    // The held count and last key are read after the block. A release lowers the count but leaves
    // the last key as it was.
    struct Case {
        const char* what;
        std::vector<vst::VstMidiEvent> events;
        std::vector<int> segments;
        int held;
        int lastKey;
    } cases[] = {
        {"nothing queued", {}, {256}, 0, 0},
        {"note-on at 100", {note(0x90, 64, 100, 100)}, {100, 156}, 1, 64},
        {"note-on at 0 is consumed at once", {note(0x91, 62, 1, 0)}, {0, 256}, 1, 62},
        {"three note-ons at 50",
         {note(0x90, 60, 90, 50), note(0x90, 64, 90, 50), note(0x90, 67, 90, 50)},
         {50, 0, 0, 206}, 3, 67},
        {"velocity 0 releases", {note(0x90, 60, 90, 10), note(0x90, 60, 0, 20)}, {10, 10, 236}, 0, 60},
        {"note-off without a held key", {note(0x80, 60, 0, 5)}, {5, 251}, 0, 0},
        {"negative offset is due at once", {note(0x90, 61, 90, -40)}, {0, 256}, 1, 61},
        {"beyond the block stays queued", {note(0x90, 61, 90, 300)}, {256}, 0, 0},
    };
    for (const Case& c : cases) {
        MidiNoteQueue queue;
        for (const auto& e : c.events) queue.insert(e);
        EXPECT_EQ(segments(queue, 256), c.segments) << c.what;
        EXPECT_EQ(queue.heldCount(), c.held) << c.what;
        EXPECT_EQ(queue.lastKey(), c.lastKey) << c.what;
    }
}

TEST(MidiNoteQueue, EventsBeyondTheBlockFallDueLaterAtTheirPosition) {
    MidiNoteQueue queue;
    queue.insert(note(0x90, 60, 90, 300));
    EXPECT_EQ(segments(queue, 256), std::vector<int>{256});
    // The first block used up 256 of the 300 frames, so the event is due at 44 and leaves 212.
    EXPECT_EQ(segments(queue, 256), (std::vector<int>{44, 212}));
    EXPECT_TRUE(queue.held());
}

TEST(MidiNoteQueue, IgnoresOtherEventsAndClearsEverything) {
    MidiNoteQueue queue;
    queue.insert(note(0xB0, 64, 0, 3));   // controller
    queue.insert(note(0xE0, 0, 64, 3));   // pitch bend
    EXPECT_EQ(queue.size(), 0);
    queue.insert(note(0x90, 60, 90, 0));
    // Consumes the press of key 60, so that clear() meets both a held key and an event still
    // waiting.
    queue.next(10);
    queue.insert(note(0x90, 62, 90, 5));
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_FALSE(queue.held());
    EXPECT_EQ(queue.next(64), 64);
}

TEST(MidiNoteQueue, NewBatchGoesBeforeEventsStillQueued) {
    // After the queue moved on, new events are inserted first; the first due event
    // in list order is consumed first.
    MidiNoteQueue queue;
    queue.insert(note(0x90, 50, 90, 300));
    queue.next(256);
    // The older event has 300 - 256 = 44 frames left, so both are due at the same position and
    // only list order decides.
    queue.insert(note(0x90, 70, 90, 44));
    EXPECT_EQ(queue.next(256), 44);
    EXPECT_EQ(queue.lastKey(), 70);
    EXPECT_EQ(queue.next(256), 0);
    EXPECT_EQ(queue.lastKey(), 50);
    EXPECT_EQ(queue.heldCount(), 2);
}

TEST(MidiNoteQueue, StaysBoundedAndKeepsTheHeldCountConsistent) {
    MidiNoteQueue queue;
    // Far more key presses than fit, all waiting beyond the block.
    for (int i = 0; i < 3 * MidiNoteQueue::kCapacity; ++i) {
        queue.insert(note(0x90, i % 128, 90, 1000 + i));
        queue.insert(note(0x80, i % 128, 0, 1000 + i));
    }
    EXPECT_LE(queue.size(), MidiNoteQueue::kCapacity);
    // Everything falls due: every accepted press was followed by its release.
    for (int block = 0; block < 20 && queue.size() > 0; ++block) segments(queue, 4096);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.heldCount(), 0);
}

TEST(MidiNoteQueue, KeepsRoomForTheReleaseOfHeldKeys) {
    MidiNoteQueue queue;
    queue.insert(note(0x90, 60, 90, 0));
    queue.next(1);
    ASSERT_EQ(queue.heldCount(), 1);
    for (int i = 0; i < 2 * MidiNoteQueue::kCapacity; ++i) queue.insert(note(0x90, 61, 90, 5000));
    // Key 60 has already left the queue, so the size counts just the accepted presses of key 61.
    const int acceptedPresses = queue.size();
    EXPECT_GT(acceptedPresses, 0);
    queue.insert(note(0x80, 60, 0, 10));
    while (queue.size() > 0) segments(queue, 8192);
    // The release of key 60 found room; the presses of key 61 that fitted stay held.
    EXPECT_EQ(queue.heldCount(), acceptedPresses);
}
