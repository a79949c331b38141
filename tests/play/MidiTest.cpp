// MIDI input: where arriving messages land inside a block, and keys played into
// the engine starting and transposing the composition.
#include <gtest/gtest.h>

#include <map>

#include "play/PlayFixture.h"
#include "plugin/PlayedNoteLog.h"
#include "tools/brunavel-play/MidiScheduler.h"

namespace {

MidiMessage message(int64_t at, uint8_t status, uint8_t key, uint8_t velocity) {
    MidiMessage m;
    m.arrivalNanos = at;
    m.bytes[0] = status;
    m.bytes[1] = key;
    m.bytes[2] = velocity;
    return m;
}

// 64 frames at 48 kHz: a callback period of 1333333 ns. Messages keep their
// place within the period they arrived in, one block later; late ones go to the
// last frame; a device block cut into slices hands each slice its own.
TEST(MidiScheduler, PlacesMessagesWhereTheyArrivedInThePeriod) {
    SpscRing<MidiMessage> ring(1, 16);
    MidiScheduler scheduler;
    scheduler.attach(&ring);
    const int64_t start = 1'000'000'000;
    const int64_t period = 1'333'333;
    scheduler.collect(start, 64, 48000.0);
    EXPECT_EQ(scheduler.slice(0, 64), nullptr);

    const MidiMessage sent[] = {message(start, 0x90, 60, 100), message(start + period / 2, 0x80, 60, 0),
                                message(start + 2 * period, 0x90, 62, 90)};
    ring.push(sent, 3);
    scheduler.collect(start + period, 64, 48000.0);
    const vst::VstEvents* first = scheduler.slice(0, 32);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->numEvents, 1);
    const auto* on = reinterpret_cast<const vst::VstMidiEvent*>(first->events[0]);
    EXPECT_EQ(on->deltaFrames, 0);
    EXPECT_EQ(uint8_t(on->midiData[0]), 0x90);
    EXPECT_EQ(on->midiData[1], 60);

    const vst::VstEvents* second = scheduler.slice(32, 32);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->numEvents, 2);
    const auto* off = reinterpret_cast<const vst::VstMidiEvent*>(second->events[0]);
    const auto* late = reinterpret_cast<const vst::VstMidiEvent*>(second->events[1]);
    EXPECT_EQ(off->deltaFrames, 0) << "half a period in: frame 32, the slice's first";
    EXPECT_EQ(uint8_t(off->midiData[0]), 0x80);
    EXPECT_EQ(late->deltaFrames, 31) << "arrived after the block began: its last frame";
    EXPECT_EQ(late->midiData[1], 62);

    scheduler.collect(start + 2 * period, 64, 48000.0);
    EXPECT_EQ(scheduler.slice(0, 64), nullptr) << "each message is played once";
}

// With MIDI attached the trigger is on: nothing is composed until a key is held,
// and two runs with the same seed, one held on C and one on D, play the same
// piece a whole tone apart.
class MidiPlay : public PlayFixture {
protected:
    std::vector<PlayedNote> playWithKey(int key) {
        SpscRing<MidiMessage> ring(1, 16);
        engine->attachMidi(ring);
        engine->transport().requestPlaying(true);
        int64_t now = 1'000'000'000;
        const auto blocks = [&](size_t count) {
            for (size_t b = 0; b < count; ++b, now += 1'333'333)
                engine->process(planes.data(), kChannels, kBlock, now);
        };
        blocks(size_t(kRate / kBlock));
        const MidiMessage on = message(now, 0x90, uint8_t(key), 100);
        ring.push(&on, 1);
        std::vector<PlayedNote> notes = takeNotes();
        EXPECT_TRUE(notes.empty()) << "a note composed before any key was held";
        blocks(size_t(6 * kRate / kBlock));
        return takeNotes();
    }

    std::vector<PlayedNote> takeNotes() {
        std::vector<PlayedNote> notes(PlayedNoteLog::kCapacity);
        const auto count =
            engine->plugin().vendorSpecific(PlayedNoteLog::kTakeCall, vst::VstIntPtr(notes.size()), notes.data());
        notes.resize(size_t(count));
        return notes;
    }
};

TEST_F(MidiPlay, KeysStartAndTransposeTheComposition) {
    const std::vector<PlayedNote> onC = playWithKey(60);
    TearDown();
    freshEngine();
    const std::vector<PlayedNote> onD = playWithKey(62);
    ASSERT_GT(onC.size(), 4u) << "holding a key started nothing";
    // Pitch-dependent choices (steps folded at the ends of the range) make the
    // two pieces drift apart; each instrument's first note is composed before any.
    const auto firstNotes = [](const std::vector<PlayedNote>& notes) {
        std::map<int, PlayedNote> first;
        for (const PlayedNote& note : notes) first.emplace(note.instrument, note);
        return first;
    };
    const auto firstOnC = firstNotes(onC);
    const auto firstOnD = firstNotes(onD);
    int compared = 0;
    for (const auto& [instrument, c] : firstOnC) {
        const auto d = firstOnD.find(instrument);
        if (d == firstOnD.end() || d->second.startSample != c.startSample) continue;
        EXPECT_EQ(((d->second.noteIndex - c.noteIndex) % 12 + 12) % 12, 2) << "instrument " << instrument;
        ++compared;
    }
    EXPECT_GE(compared, 2);
}

}  // namespace
