// The notes the instruments play reach the host as MIDI, note for note as the
// played-note log has them, and none is left hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "MidiRig.h"
#include "common/PluginLibraryTest.h"

namespace midiout {
namespace {

using MidiOut = PluginLibraryTest;

using Note = std::tuple<int64_t, int, int, int64_t>;  // start, channel, key, length

// The log's notes as MIDI can carry them: a channel sounds one note per key, so a
// note ends where the same key starts again; everything ends at `stop`, and what
// was handed over to start later never starts.
std::vector<Note> expectedFrom(const std::vector<PlayedNote>& logged, int64_t stop) {
    std::vector<PlayedNote> started;
    for (const PlayedNote& p : logged)
        if (p.startSample < stop) started.push_back(p);
    std::stable_sort(started.begin(), started.end(),
                     [](const PlayedNote& a, const PlayedNote& b) { return a.startSample < b.startSample; });
    std::vector<Note> expected;
    for (size_t k = 0; k < started.size(); ++k) {
        const PlayedNote& p = started[k];
        int64_t end = std::min(p.startSample + std::max(p.lengthSamples, 1), stop);
        for (size_t later = k + 1; later < started.size(); ++later) {
            const PlayedNote& q = started[later];
            if (q.instrument == p.instrument && q.noteIndex == p.noteIndex) {
                end = std::min(end, q.startSample);
                break;
            }
        }
        expected.emplace_back(p.startSample, p.instrument, p.noteIndex + 21, end - p.startSample);
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

std::vector<Note> asTuples(const std::vector<host::RecordedNote>& notes) {
    std::vector<Note> out;
    for (const host::RecordedNote& n : notes) out.emplace_back(n.start, n.channel, n.key, n.length);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MidiOut, AsksForMidiOutputTheWayHostsExpect) {
    MidiRig rig(*library);
    ASSERT_TRUE(rig.plugin);
    EXPECT_EQ(rig.plugin->canDo("sendVstEvents"), 1);
    EXPECT_EQ(rig.plugin->canDo("sendVstMidiEvent"), 1);
    EXPECT_GE(rig.plugin->wantMidiRequests(), 1);
}

// Ensemble: four instruments, notes of many lengths, the same key again while it sounds.
TEST_F(MidiOut, TheHostReceivesThePlayedNotesNoteForNoteAtEveryBlockSize) {
    for (int32_t blockSize : {32, 512, 4096}) {
        SCOPED_TRACE(blockSize);
        MidiRig rig(*library);
        ASSERT_TRUE(rig.plugin && rig.loaded);
        rig.play(4 * kBar + 1234, blockSize);
        const int64_t stop = rig.position;
        rig.block(blockSize, false);

        // The stop ends every sounding note in the block it happens in, at its start.
        EXPECT_EQ(rig.received.openCount(), 0);
        for (const vst::VstMidiEvent& e : rig.lastEvents) EXPECT_EQ(e.deltaFrames, 0);
        EXPECT_EQ(rig.received.strayOffCount(), 0);

        const std::vector<Note> expected = expectedFrom(rig.logged, stop);
        ASSERT_GT(expected.size(), 40u);
        std::map<int, int> perChannel;
        for (const Note& n : expected) ++perChannel[std::get<1>(n)];
        EXPECT_EQ(perChannel.size(), 4u) << "every instrument plays";
        EXPECT_EQ(asTuples(rig.notes), expected);
        for (const host::RecordedNote& n : rig.notes) {
            EXPECT_GE(n.velocity, 1);
            EXPECT_LE(n.velocity, 127);
        }
    }
}

TEST_F(MidiOut, EventsOfABlockComeInTimeOrderInsideTheBlock) {
    MidiRig rig(*library);
    ASSERT_TRUE(rig.plugin && rig.loaded);
    int blocksWithEvents = 0;
    for (int b = 0; b < 200; ++b) {
        rig.block(1000, true);
        blocksWithEvents += rig.lastEvents.empty() ? 0 : 1;
        for (size_t e = 0; e < rig.lastEvents.size(); ++e) {
            EXPECT_GE(rig.lastEvents[e].deltaFrames, 0);
            EXPECT_LT(rig.lastEvents[e].deltaFrames, 1000);
            if (e > 0) {
                EXPECT_LE(rig.lastEvents[e - 1].deltaFrames, rig.lastEvents[e].deltaFrames);
            }
        }
    }
    EXPECT_GT(blocksWithEvents, 20);
}

// Switching an instrument off ends its notes in the next block and starts no more;
// the others play on.
TEST_F(MidiOut, AnInstrumentSwitchedOffEndsItsNotesInTheNextBlock) {
    MidiRig rig(*library);
    ASSERT_TRUE(rig.plugin && rig.loaded);
    rig.play(kBar, 256);
    rig.playUntilNotesSound(256);
    ASSERT_GT(rig.received.openCount(), 0);
    for (int q = 0; q < 4; ++q) rig.setInstrument(q, false);
    const int64_t off = rig.position;
    rig.block(256, true);
    EXPECT_EQ(rig.received.openCount(), 0);
    for (const vst::VstMidiEvent& e : rig.lastEvents) {
        EXPECT_EQ(e.midiData[0] & 0xF0, 0x80);
        EXPECT_EQ(e.deltaFrames, 0);
    }
    const size_t before = rig.notes.size();
    rig.play(kBar, 256);
    EXPECT_EQ(rig.notes.size(), before);
    EXPECT_EQ(rig.received.openCount(), 0);
    for (const host::RecordedNote& n : rig.notes) EXPECT_LE(n.start + n.length, off);
}

// A host that closes or suspends the plug-in while notes sound gets their note-offs.
TEST_F(MidiOut, CloseAndSuspendEndEveryHeldNote) {
    for (bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "effClose" : "effMainsChanged(0)");
        MidiRig rig(*library);
        ASSERT_TRUE(rig.plugin && rig.loaded);
        rig.play(kBar, 512);
        rig.playUntilNotesSound(512);
        ASSERT_GT(rig.received.openCount(), 0);
        if (closing)
            rig.plugin->close();
        else
            rig.plugin->setActive(false);
        rig.received.add(rig.position, rig.plugin->sentMidi());
        EXPECT_EQ(rig.received.openCount(), 0);
        EXPECT_EQ(rig.received.strayOffCount(), 0);
    }
}

// With the MIDI trigger, the notes follow the held key's transposition, and
// releasing the key ends them where the player stops: a segment is played in the
// state its closing event leaves, so the one that the release closes plays nothing.
TEST_F(MidiOut, MidiTriggerFollowsTheTransposedNotesAndEndsThemAtTheRelease) {
    for (int key : {60, 67}) {
        SCOPED_TRACE(key);
        MidiRig rig(*library);
        ASSERT_TRUE(rig.plugin && rig.loaded);
        rig.plugin->setParameter(1, 0.0f);
        const auto noteEvent = [&](uint8_t status, int32_t delta) {
            vst::VstMidiEvent m{};
            m.type = vst::kVstMidiType;
            m.byteSize = sizeof m;
            m.deltaFrames = delta;
            m.midiData[0] = static_cast<char>(status);
            m.midiData[1] = static_cast<char>(key);
            m.midiData[2] = 100;
            vst::VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<vst::VstEvent*>(&m);
            rig.plugin->processEvents(&events);
        };
        noteEvent(0x90, 100);
        rig.play(2 * kBar, 512);
        noteEvent(0x80, 300);
        const int64_t release = rig.position;
        rig.block(512, true);
        EXPECT_EQ(rig.received.openCount(), 0);
        rig.play(kBar / 2, 512);
        const std::vector<Note> expected = expectedFrom(rig.logged, release);
        ASSERT_GT(expected.size(), 10u);
        EXPECT_EQ(asTuples(rig.notes), expected);
    }
}

// What the host answers, blocks without time information, and block-size and rate
// changes while notes sound leave no note hanging.
TEST_F(MidiOut, RefusingHostsAndRateOrBlockChangesLeaveNoNoteHanging) {
    host::HostSettings refusing;
    refusing.midiAnswer = 0;
    MidiRig taking(*library);
    MidiRig refused(*library, refusing);
    ASSERT_TRUE(taking.plugin && refused.plugin);
    taking.play(2 * kBar, 512);
    refused.play(2 * kBar, 512);
    EXPECT_EQ(asTuples(refused.notes), asTuples(taking.notes));

    MidiRig rig(*library);
    ASSERT_TRUE(rig.plugin && rig.loaded);
    rig.play(kBar, 512);
    rig.playUntilNotesSound(512);
    ASSERT_GT(rig.received.openCount(), 0);
    // Blocks without time information render nothing and start no note.
    const vst::VstTimeInfo time = rig.plugin->timeInfo();
    rig.plugin->setTimeInfo(nullptr);
    for (int b = 0; b < 40; ++b) {
        rig.block(512, true);
        for (const vst::VstMidiEvent& e : rig.lastEvents) EXPECT_EQ(e.midiData[0] & 0xF0, 0x80);
    }
    rig.plugin->setTimeInfo(&time);
    rig.plugin->setSampleRate(48000.0f);
    rig.plugin->timeInfo().sampleRate = 48000.0;
    rig.plugin->setBlockSize(4096);
    rig.play(kBar, 4096);
    rig.play(kBar / 2, 77);
    rig.block(999, false);
    EXPECT_EQ(rig.received.openCount(), 0);
    EXPECT_EQ(rig.received.strayOffCount(), 0);
    EXPECT_GT(rig.notes.size(), 20u);
}

// The record handed to the host stays as it was until the next block, even when
// an instrument is switched off in between.
TEST_F(MidiOut, TheSentRecordStaysValidUntilTheNextBlock) {
    MidiRig rig(*library);
    ASSERT_TRUE(rig.plugin && rig.loaded);
    for (int b = 0; b < 400 && rig.lastEvents.empty(); ++b) rig.block(512, true);
    ASSERT_FALSE(rig.lastEvents.empty());
    const vst::VstEvents* record = rig.plugin->lastSentRecord();
    ASSERT_NE(record, nullptr);
    for (int q = 0; q < 4; ++q) rig.setInstrument(q, false);
    ASSERT_EQ(record->numEvents, static_cast<int32_t>(rig.lastEvents.size()));
    for (int32_t e = 0; e < record->numEvents; ++e) {
        const auto* m = reinterpret_cast<const vst::VstMidiEvent*>(record->events[e]);
        EXPECT_EQ(m->deltaFrames, rig.lastEvents[static_cast<size_t>(e)].deltaFrames);
        EXPECT_EQ(m->midiData[1], rig.lastEvents[static_cast<size_t>(e)].midiData[1]);
    }
}

}  // namespace
}  // namespace midiout
