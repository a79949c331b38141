// The MIDI sender's bounds and its rule of one note per key, where the plug-in
// cannot be made to reach them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "plugin/MidiNoteSender.h"

namespace midiout {
namespace {

struct Sent {
    int32_t delta;
    int status;
    int key;
};

std::vector<Sent> contents(const vst::VstEvents* record) {
    std::vector<Sent> out;
    if (!record) return out;
    for (int32_t e = 0; e < record->numEvents; ++e) {
        const auto* m = reinterpret_cast<const vst::VstMidiEvent*>(record->events[e]);
        out.push_back({m->deltaFrames, static_cast<uint8_t>(m->midiData[0]), m->midiData[1]});
    }
    return out;
}

// 1000 notes starting in one block: the first kNotesPerBlock are sent whole, the rest
// not at all, and every note sent ends, in this block or a later one.
TEST(MidiNoteSender, ABlockSendsABoundedNumberOfWholeNotes) {
    MidiNoteSender sender;
    for (int n = 0; n < 1000; ++n) sender.notePlayed(n % 4, n % 96, n % 500, n % 2 ? 10 : 100000, 90);
    int ons = 0, offs = 0;
    for (int64_t start = 0; start < 300000; start += 512) {
        for (const Sent& s : contents(sender.finishBlock(start, 512))) {
            ons += (s.status & 0xF0) == 0x90 ? 1 : 0;
            offs += (s.status & 0xF0) == 0x80 ? 1 : 0;
        }
    }
    EXPECT_EQ(ons, MidiNoteSender::kNotesPerBlock);
    EXPECT_EQ(offs, ons);
    EXPECT_EQ(sender.soundingCount(), 0);
}

TEST(MidiNoteSender, TheSameKeyAgainEndsTheNoteItCutsShort) {
    MidiNoteSender sender;
    sender.notePlayed(2, 40, 10, 100, 90);
    sender.notePlayed(2, 40, 50, 20, 90);   // cuts the first at 50
    sender.notePlayed(2, 40, 60, 0, 90);    // cuts the second at 60; lasts one sample
    sender.notePlayed(1, 40, 20, 480, 90);  // another channel: untouched
    const std::vector<Sent> sent = contents(sender.finishBlock(0, 512));
    const std::vector<std::tuple<int32_t, int, int>> expected = {
        {10, 0x92, 61}, {20, 0x91, 61}, {50, 0x82, 61}, {50, 0x92, 61},
        {60, 0x82, 61}, {60, 0x92, 61}, {61, 0x82, 61}, {500, 0x81, 61}};
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t e = 0; e < sent.size(); ++e)
        EXPECT_EQ(std::make_tuple(sent[e].delta, sent[e].status, sent[e].key), expected[e]) << e;
}

// A stop ends what sounds, forgets what has not started, and leaves other instruments alone.
TEST(MidiNoteSender, StoppingOneInstrumentForgetsOnlyItsNotes) {
    MidiNoteSender sender;
    sender.notePlayed(0, 10, 0, 10000, 90);
    sender.notePlayed(0, 11, 3000, 10, 90);  // starts after the stop: never sent
    sender.notePlayed(3, 12, 0, 10000, 90);
    EXPECT_EQ(contents(sender.finishBlock(0, 1024)).size(), 2u);
    sender.stop(1024, 0);
    const std::vector<Sent> sent = contents(sender.finishBlock(1024, 1024));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].delta, 0);
    EXPECT_EQ(sent[0].status, 0x80);
    for (int64_t start = 2048; start < 20000; start += 1024) {
        for (const Sent& s : contents(sender.finishBlock(start, 1024))) EXPECT_EQ(s.status, 0x83);
    }
    EXPECT_EQ(sender.soundingCount(), 0);
}

TEST(MidiNoteSender, VelocityFollowsTheOscillatorLevels) {
    std::vector<float> quiet(38, 0.0f), loud(38, 0.0f), sampleOnly(38, 0.5f);
    quiet[0] = 0.1f;
    loud[1] = 0.6f;
    loud[3] = 0.6f;
    for (int p = 0; p < 4; ++p) sampleOnly[p] = 0.0f;
    EXPECT_LT(MidiNoteSender::velocityOf(quiet.data()), 30);
    EXPECT_EQ(MidiNoteSender::velocityOf(loud.data()), 127);
    EXPECT_EQ(MidiNoteSender::velocityOf(sampleOnly.data()), MidiNoteSender::kDefaultVelocity);
}

}  // namespace
}  // namespace midiout
