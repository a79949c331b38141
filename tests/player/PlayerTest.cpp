/*
 * Checks when the player asks for notes, what it hands to the channels and how it follows the
 * host's clock, one piece at a time. A test writes note starts into the scripted composer, renders
 * pieces through the rig and reads back the asks and the channels' records. Starts are counted in
 * samples from the beginning of the current piece and fall by the piece length when it ends, so a
 * start of 300 in a piece of 256 becomes 44 in the next. The bar position runs on by itself until
 * a reset, a stop or a jump back makes the player read the host's position again.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PlayerRig.h"
#include "plugin/PlayedNoteLog.h"

TEST(Player, HandsEveryNoteStartingInThePieceToItsChannel) {
    PlayerRig rig;
    // The player goes on asking while the last start lies inside the piece: 10 and 100.5 lead to
    // another ask, 300 ends the round. The fraction is cut off when the note is handed over, so
    // 100.5 arrives as 100.
    rig.composer.starts[0] = {10.0f, 100.5f, 300.0f};
    rig.render(256);
    ASSERT_EQ(rig.channels[0]->notes.size(), 3u);
    EXPECT_EQ(rig.channels[0]->notes[0].offset, 10);
    EXPECT_EQ(rig.channels[0]->notes[1].offset, 100);
    // A start beyond the piece is handed over now; the channel counts it down.
    EXPECT_EQ(rig.channels[0]->notes[2].offset, 300);
    EXPECT_EQ(rig.channels[0]->notes[0].length, 22050);  // 0.25 bar of 88200 samples
    // The first note after construction is asked with a last start of 0.
    EXPECT_EQ(rig.composer.asks.front().previousStart, 0.0f);
    EXPECT_EQ(rig.composer.asks[1].previousStart, 10.0f);
    // 300 - 256 lies inside the next piece: asked again there with that start.
    rig.render(256);
    // The script is empty by now, so this one ask is answered with -1 and remains the last.
    EXPECT_EQ(rig.composer.asks.back().previousStart, 44.0f);
}

TEST(Player, AStartAtThePieceLengthBelongsToTheNextPiece) {
    PlayerRig rig;
    rig.composer.starts[0] = {256.0f, 100.0f};
    rig.render(256);
    // 256 is not below the piece length, so there is no second ask in this piece.
    ASSERT_EQ(rig.composer.asks.size(), 1u);
    EXPECT_EQ(rig.channels[0]->notes.back().offset, 256);  // sample 0 of the next piece
    rig.render(256);
    ASSERT_GE(rig.composer.asks.size(), 2u);
    // 256 - 256 = 0 lies inside the second piece, and the script's 100 is fetched from there.
    EXPECT_EQ(rig.composer.asks[1].previousStart, 0.0f);
}

TEST(Player, FirstNoteAfterResetIsAskedWithStartZero) {
    PlayerRig rig;
    // Left alone, this start would stand at 344 in the next piece and hold back the asking; the
    // reset has to discard it.
    rig.composer.starts[0] = {600.0f};
    rig.render(256);
    rig.player.reset(false);
    rig.composer.starts[0] = {5.0f};
    // Marks where the asks after the reset begin.
    const size_t before = rig.composer.asks.size();
    rig.render(256);
    ASSERT_GT(rig.composer.asks.size(), before);
    EXPECT_EQ(rig.composer.asks[before].previousStart, 0.0f);
    EXPECT_EQ(rig.composer.restarts, 1);
    // The argument decides about the channels: false restarts the composer and lets notes ring,
    // true resets the channels as well.
    EXPECT_EQ(rig.channels[0]->resets, 0);
    rig.player.reset(true);
    EXPECT_EQ(rig.channels[0]->resets, 1);
}

TEST(Player, AnInstrumentSwitchedOffKeepsFallingByThePieceLength) {
    PlayerRig rig;
    rig.instrumentOn[0] = 0;
    rig.render(256);  // the -1 marker falls too
    rig.render(256);
    EXPECT_TRUE(rig.composer.asks.empty());
    rig.instrumentOn[0] = 1;
    rig.render(256);
    ASSERT_EQ(rig.composer.asks.size(), 1u);
    // The marker drops by 256 in each of the two pieces that were switched off, from -1 to -513,
    // and that is what the composer is told once the instrument is back.
    EXPECT_EQ(rig.composer.asks[0].previousStart, -1.0f - 512.0f);
}

TEST(Player, ResyncsToTheHostPosition) {
    struct Case {
        double ppq;
        int numerator;
        int bar;
        double position;
    } cases[] = {
        {7.99, 4, 2, 0.0},     // within 0.05 of a sixteenth: counts as that sixteenth
        {5.0, 4, 1, 22050.0},  // one beat into bar 1
        {9.0, 6, 1, 66150.0},  // 6/8: a bar is six quarter notes
        {0.3, 4, 0, 6615.0},   // 1.2 sixteenths are not snapped
    };
    for (const Case& c : cases) {
        PlayerRig rig;
        rig.host.time.ppqPos = c.ppq;
        rig.host.time.timeSigNumerator = c.numerator;
        rig.player.reset(false);
        EXPECT_EQ(rig.player.currentBar(), c.bar) << c.ppq;
        EXPECT_DOUBLE_EQ(rig.player.positionInBar(), c.position) << c.ppq;
        EXPECT_DOUBLE_EQ(rig.player.samplesPerBarNow(), c.numerator * 22050.0) << c.ppq;
    }
}

TEST(Player, JumpBackAndPlayAfterStopResync) {
    PlayerRig rig;
    // Quarter note 12 is the start of bar 3.
    rig.host.time.ppqPos = 12.0;
    rig.render(256);
    EXPECT_EQ(rig.player.currentBar(), 0);  // counts freely until something calls for a resync
    rig.render(256, false);
    rig.render(256);
    EXPECT_EQ(rig.player.currentBar(), 3);  // the first playing piece after a stopped one resyncs
    rig.host.time.ppqPos = 4.0;            // host loops back
    rig.render(256);
    EXPECT_EQ(rig.player.currentBar(), 1);
    // This time the host moves forward, so it is the stopped piece and not a jump back that brings
    // the resync.
    rig.render(256, false);
    rig.host.time.ppqPos = 8.0;
    rig.render(256);
    EXPECT_EQ(rig.player.currentBar(), 2);
}

// A position equal to the bar length still belongs to the old bar; one more sample moves on to the
// next. The position advances in pieces without play too.
TEST(Player, BarPositionWrapsOnlyBeyondTheBarLength) {
    PlayerRig rig;
    // 44100 * 60 / 441 = 6000 samples a beat, a whole number, so the position can land exactly on
    // the bar's end.
    rig.host.time.tempo = 441.0;
    rig.player.reset(false);
    const int bar = 24000;  // four beats of 6000 samples
    rig.render(bar, false);
    EXPECT_EQ(rig.player.currentBar(), 0);
    EXPECT_DOUBLE_EQ(rig.player.positionInBar(), bar);
    rig.render(1, false);
    EXPECT_EQ(rig.player.currentBar(), 1);
}

TEST(Player, WithoutPlayNothingStartsButTheChannelsRender) {
    PlayerRig rig;
    rig.composer.starts[0] = {10.0f};
    rig.render(256, false);
    EXPECT_TRUE(rig.composer.asks.empty());
    EXPECT_EQ(rig.channels[0]->pieces, std::vector<int32_t>{256});
    // Channel 3 renders although its instrument is switched off: the switch governs new notes, not
    // the sound.
    EXPECT_EQ(rig.channels[3]->pieces, std::vector<int32_t>{256});
}

TEST(Player, NoTimeInformationRendersNothing) {
    PlayerRig rig;
    rig.host.hasTime = false;
    rig.composer.starts[0] = {10.0f};
    rig.render(256);
    rig.player.reset(false);
    EXPECT_TRUE(rig.composer.asks.empty());
    EXPECT_TRUE(rig.channels[0]->pieces.empty());
    // The reset without time must not use up the single reseed, which waits for a start with time.
    EXPECT_EQ(rig.composer.reseeds, 0);
}

TEST(Player, ReseedsOnceAtTheFirstStartWithTime) {
    PlayerRig rig;
    rig.player.reset(false);
    rig.player.reset(true);
    EXPECT_EQ(rig.composer.reseeds, 1);
}

// Each case spoils one value and leaves the others usable. A tempo of 1e9 would make a bar about
// 0.01 samples long, and NaN fails every ordered comparison, so a test such as tempo <= 0 lets it
// through.
TEST(Player, UnusableTimeComposesNothingUntilTheHostRecovers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double tempo, sampleRate, ppq;
        int numerator;
    } cases[] = {
        {"tempo 0", 0.0, 44100.0, 0.0, 4},      {"negative tempo", -120.0, 44100.0, 0.0, 4},
        {"absurd tempo", 1e9, 44100.0, 0.0, 4}, {"NaN tempo", nan, 44100.0, 0.0, 4},
        {"numerator 0", 120.0, 44100.0, 0.0, 0}, {"negative numerator", 120.0, 44100.0, 0.0, -3},
        {"NaN position", 120.0, 44100.0, nan, 4}, {"infinite rate", 120.0, inf, 0.0, 4},
        {"rate 0", 120.0, 0.0, 0.0, 4},
    };
    for (const Case& c : cases) {
        PlayerRig rig;
        rig.host.time.tempo = c.tempo;
        rig.host.time.sampleRate = c.sampleRate;
        rig.host.time.ppqPos = c.ppq;
        rig.host.time.timeSigNumerator = c.numerator;
        rig.composer.starts[0] = {10.0f};
        // Reset, transport change and rendering all read the time, so each is tried with the bad
        // values.
        rig.player.reset(true);
        rig.player.onTransportChange();
        rig.render(256);
        EXPECT_TRUE(rig.composer.asks.empty()) << c.what;
        EXPECT_EQ(rig.channels[0]->pieces.size(), 1u) << c.what;  // tails still render
        rig.host.time.tempo = 120.0;
        rig.host.time.sampleRate = 44100.0;
        rig.host.time.ppqPos = 0.0;
        rig.host.time.timeSigNumerator = 4;
        rig.render(256);
        // The start of 10 is still in the script, since nothing asked for it before.
        EXPECT_FALSE(rig.composer.asks.empty()) << c.what;
        EXPECT_EQ(rig.player.currentBar(), 0) << c.what;
    }
}

// Playing without the changed flag is the one combination that leaves the channels alone; a
// stopped transport resets them even when no change is flagged.
TEST(Player, TransportChangeResetsUnlessPlayingOn) {
    struct Case {
        int flags;
        bool resets;
    } cases[] = {
        {vst::kVstTransportChanged, true},
        {vst::kVstTransportChanged | vst::kVstTransportPlaying, true},
        {0, true},
        {vst::kVstTransportPlaying, false},
    };
    for (const Case& c : cases) {
        PlayerRig rig;
        rig.host.time.flags = c.flags;
        rig.player.onTransportChange();
        EXPECT_EQ(rig.channels[0]->resets, c.resets ? 1 : 0) << c.flags;
    }
}

TEST(Player, WritesEveryNoteHandedOverIntoTheLog) {
    PlayerRig rig;
    PlayedNoteLog log;
    rig.player.setNoteListener(&log);
    rig.composer.starts[0] = {10.0f, 300.0f};
    rig.render(256);
    // The pending start is 300 - 256 = 44 when the second piece begins, so the player asks again
    // and gets this one.
    rig.composer.starts[0] = {100.0f};
    rig.render(256);
    PlayedNote notes[8];
    ASSERT_EQ(log.take(notes, 8), 3);
    EXPECT_EQ(notes[0].startSample, 10);
    EXPECT_EQ(notes[1].startSample, 300);
    // The log counts from the start of rendering, not from the piece: 100 in the second piece is
    // sample 356.
    EXPECT_EQ(notes[2].startSample, 256 + 100);
    EXPECT_EQ(notes[0].noteIndex, 48);  // pitch 48.1 / 96
    EXPECT_EQ(notes[0].lengthSamples, 22050);
    // Taking notes removes them, so a second reader finds nothing.
    EXPECT_EQ(log.take(notes, 8), 0);
}

TEST(PlayedNoteLog, KeepsTheNewestWhenNobodyReads) {
    PlayedNoteLog log;
    // The loop number goes in as the start sample, which makes the surviving notes recognisable.
    for (int k = 0; k < PlayedNoteLog::kCapacity + 5; ++k) log.add({0, 0, k, 1, 0});
    std::vector<PlayedNote> notes(PlayedNoteLog::kCapacity + 5);
    ASSERT_EQ(log.take(notes.data(), static_cast<int32_t>(notes.size())), PlayedNoteLog::kCapacity);
    // Five more than fit, so 0 to 4 have given way and the oldest left is 5.
    EXPECT_EQ(notes[0].startSample, 5);
}
