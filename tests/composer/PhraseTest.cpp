// The phrase: composition, loop decisions, looping playback, recomposing a bar,
// the stored state; and Replay of a Create-mode recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "ComposerRig.h"

using namespace rig;

namespace {

// Holds a note's values by copy, so a list of them outlives any change to the phrase it was read
// from. The defaulted equality compares the floats and the whole sound vector exactly; a note
// counts as unchanged when nothing in it moved at all.
struct PhraseNote {
    float bar, position, pitch, duration;
    std::vector<float> sound;
    bool operator==(const PhraseNote&) const = default;
};

// Follows the instrument's linked list from first() through next, so the notes come out in list
// order. A negative onlyBar takes them all; otherwise the float bar must equal the wanted number
// exactly. Each sound is copied as kX floats.
std::vector<PhraseNote> phraseNotes(const Composer& c, int i, int onlyBar = -1) {
    std::vector<PhraseNote> out;
    for (const NoteEvent* e = c.phraseMemory().first(i); e != nullptr; e = e->next)
        if (onlyBar < 0 || e->bar == onlyBar)
            out.push_back({e->bar, e->position, e->pitch, e->duration, std::vector<float>(e->sound, e->sound + kX)});
    return out;
}

// The first word of the stored state is its total size in bytes, header included, which tells how
// much to copy. Copying matters because tests compare a state taken earlier with one asked for
// after further calls. No state gives an empty vector.
std::vector<uint8_t> state(Composer& c) {
    const uint8_t* s = c.phraseState();
    if (s == nullptr) return {};
    uint32_t size;
    std::memcpy(&size, s, 4);
    return std::vector<uint8_t>(s, s + size);
}

void composeNow(ComposerRig& r) { r.composer->composePhrase(r.time); }

}  // namespace

TEST(LoopDecision, BarMaskChoosesAmongItsBits) {
    // Bit b of the mask weighs 2^-(b+1): 0.5 is bar 0, 0.25 is bar 1, 1/64 is bar 5, and 0.75 =
    // 0.5 + 0.25 allows bars 0 and 1. All six bits add up to 63/64, about 0.984, so 0.99 sets them
    // all. The values 1.0, 0, a negative one and NaN fall back to bar 0.
    const struct {
        float mask;
        std::set<int> bars;
    } cases[] = {{0.5f, {0}}, {0.99f, {0, 1, 2, 3, 4, 5}}, {1.0f, {0}}, {0.25f, {1}}, {0.75f, {0, 1}},
                 {1.0f / 64.0f, {5}}, {0.0f, {0}}, {-3.0f, {0}}, {NAN, {0}}};
    for (const auto& c : cases) {
        ComposerRig r(21);
        r.composer->setComposerParameter(0, 7 - 2, c.mask);
        std::map<int, int> chosen;
        const int choices = 3000;
        // A chosen bar is held for four decisions, so 12000 calls give 3000 independent choices,
        // each counted about four times. At a share of 1/2 the standard deviation is then about
        // 0.009, well inside the tolerance of 0.04.
        for (int k = 0; k < 4 * choices; ++k) ++chosen[r.composer->decideLoopBar(0, true)];
        std::set<int> bars;
        for (const auto& [bar, n] : chosen) {
            bars.insert(bar);
            EXPECT_NEAR(n / (4.0 * choices), 1.0 / c.bars.size(), 0.04) << "mask " << c.mask << " bar " << bar;
        }
        // The loop above sees just the bars that turned up. Comparing the sets also catches an
        // allowed bar that was not chosen even once.
        EXPECT_EQ(bars, c.bars) << "mask " << c.mask;
    }
}

TEST(LoopDecision, RepeatProbOneKeepsLoopingAndChangesBarEveryFourthDecision) {
    ComposerRig r(5);
    r.composer->setComposerParameter(0, 7 - 2, 0.99f);
    r.composer->setComposerParameter(0, 0, 1.0f);  // takes the first decision at once
    // This bar, read without asking for a decision, opens the first group of four: decisions 1 to
    // 3 must repeat it and decision 4 is the first that may change it.
    std::vector<int> bars = {r.composer->decideLoopBar(0, false)};
    for (int k = 1; k < 400; ++k) {
        bars.push_back(r.composer->decideLoopBar(0, true));
        ASSERT_TRUE(r.composer->isLooping(0));
    }
    int changes = 0;
    for (int k = 1; k < 400; ++k) {
        if (k % 4 != 0) {
            EXPECT_EQ(bars[k], bars[k - 1]) << k;
        }
        // Changes can add up only where k is a multiple of 4, at 4, 8 and so on to 396. With 99
        // such places about 82 changes are expected, with a deviation near 4, so a limit of 60
        // leaves wide room for chance.
        changes += bars[k] != bars[k - 1];
    }
    EXPECT_GT(changes, 60);  // 99 new choices, each a different bar with probability 5/6
}

TEST(LoopDecision, RepeatProbTakesADecisionOnlyAboveOnePercent) {
    // The threshold itself does not count: 0.01 still leaves the decision untaken, 0.02 takes it.
    // A taken decision is recognised by the loop counter no longer running right after the
    // parameter is set.
    const struct {
        float value;
        bool decided;
    } cases[] = {{0.005f, false}, {0.01f, false}, {0.02f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        ComposerRig r;
        r.composer->setComposerParameter(1, 0, c.value);
        EXPECT_EQ(!r.composer->loopCounterRunning(1), c.decided) << c.value;
    }
}

// Slot 5 weighs 0.1 and every note lasts a bar: most notes follow their predecessor
// after one or more bars of rest. Empty bars are squeezed out, the place in the bar kept.
TEST(Composition, EmptyBarsArePulledBackKeepingThePlaceInTheBar) {
    ComposerRig r(64);
    for (int i = 0; i < kInstruments; ++i) {
        r.barWeights(i, 0.0f);
        r.barWeight(i, 5, 0.1f);
        r.onlyDuration(i, 0);
    }
    composeNow(r);
    ASSERT_TRUE(r.composer->phraseMemory().isComplete());
    for (int i = 0; i < kInstruments; ++i) {
        const auto notes = phraseNotes(*r.composer, i);
        // One note for each of the bars 0 to 5 and the closing note in bar 6 make seven. If a note
        // drawn after two bars of rest kept its raw bar, the numbers would skip; squeezed, they
        // run 0 to 6 while the position stays 5/16 = 0.3125. The assertion also guards the
        // indexing below.
        ASSERT_EQ(notes.size(), 7u) << i;
        for (int b = 0; b < 7; ++b) {
            EXPECT_EQ(notes[b].bar, float(b));
            EXPECT_FLOAT_EQ(notes[b].position, 5.0f / 16.0f);
        }
    }
}

TEST(Composition, EveryInstrumentHasEachBarAndOneClosingNote) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        ComposerRig r(seed);
        for (int i = 0; i < kInstruments; ++i) {
            r.barWeights(i, 0.05f * (i + 1));
            // Gives every third duration a weight, shifted by one for each instrument: instrument
            // 0 gets 0, 3, 6 and so on, instrument 1 gets 2, 5, 8. The phrases thus mix note
            // lengths, and bars hold differing numbers of notes.
            for (int d = 0; d < 16; ++d) r.rhythmBlocks[i][d] = (d + i) % 3 == 0 ? 0.5f : 0.0f;
        }
        composeNow(r);
        const PhraseMemory& phrase = r.composer->phraseMemory();
        ASSERT_TRUE(phrase.isComplete());
        for (int i = 0; i < kInstruments; ++i) {
            const auto notes = phraseNotes(*r.composer, i);
            int lastBar = 0;
            std::map<int, int> counts;
            for (const auto& n : notes) {
                // Together these two checks keep the bars sorted and without a gap: the next note
                // lies in the same bar or the one right after it.
                EXPECT_GE(n.bar, lastBar);
                EXPECT_LE(n.bar, lastBar + 1);
                lastBar = int(n.bar);
                ++counts[lastBar];
                EXPECT_GE(n.position, 0.0f);
                EXPECT_LT(n.position, 1.0f);
            }
            EXPECT_EQ(lastBar, 6);
            EXPECT_EQ(counts[6], 1);
            for (int b = 0; b < 6; ++b) {
                EXPECT_EQ(phrase.noteCount(i, b), counts[b]) << "seed " << seed << " bar " << b;
                EXPECT_EQ(phrase.barStart(i, b)->bar, float(b));
                // barStart must be the first note of its bar, so whatever precedes it lies one bar
                // earlier. For bar 0 that would be bar -1, which the checks above rule out, so
                // there the predecessor has to be null.
                EXPECT_TRUE(phrase.barStart(i, b)->prev == nullptr || phrase.barStart(i, b)->prev->bar == b - 1);
            }
        }
    }
}

TEST(Composition, UnusableTempoLeavesThePhraseAsItWas) {
    ComposerRig r;
    composeNow(r);
    const auto before = state(*r.composer);
    // Without this, two missing states would compare equal at the end and the test would pass
    // without a phrase.
    ASSERT_FALSE(before.empty());
    // With a tempo of zero both composing and recomposing must give up before touching the notes;
    // a bar cleared first and then abandoned would show in the byte comparison.
    r.time.tempo = 0.0;
    composeNow(r);
    r.composer->recomposePhraseBar(0, 2, r.time);
    EXPECT_EQ(state(*r.composer), before);
}

TEST(PhraseState, SavedAndLoadedBackByteForByte) {
    // Different seeds make sure that equal phrases at the end come from the loaded bytes and not
    // from two composers drawing the same random numbers.
    ComposerRig r(77), other(78);
    r.composer->setComposerParameter(0, 0, 0.0f);
    composeNow(r);
    r.composer->recomposePhraseBar(2, 3, r.time);
    const auto saved = state(*r.composer);
    size_t notes = 0;
    for (int i = 0; i < kInstruments; ++i) notes += phraseNotes(*r.composer, i).size();
    // The state is a header of five 32-bit words, 20 bytes, followed by one record for each note
    // of each instrument: 48 bytes plus kX floats of sound. There is no padding or trailer, so the
    // size follows from the note count.
    EXPECT_EQ(saved.size(), 20 + notes * (48 + 4 * kX));
    const uint32_t header[] = {uint32_t(saved.size()), 4, 6, 40, 4 * kX};
    EXPECT_EQ(std::memcmp(saved.data(), header, sizeof header), 0);

    other.composer->loadPhraseState(saved.data(), saved.size());
    EXPECT_EQ(state(*other.composer), saved);
    const PhraseMemory &a = r.composer->phraseMemory(), &b = other.composer->phraseMemory();
    EXPECT_TRUE(b.isComplete());
    for (int i = 0; i < kInstruments; ++i) {
        EXPECT_EQ(phraseNotes(*other.composer, i), phraseNotes(*r.composer, i));
        EXPECT_EQ(b.currentBar(i), 6);
        for (int bar = 0; bar < 7; ++bar) {
            // The loaded phrase reports one note more in bar 6 than the composed one, where the
            // closing note stands; the counts of the other bars agree. Code that relies on
            // noteCount must allow for this difference in the last bar.
            EXPECT_EQ(b.noteCount(i, bar) , a.noteCount(i, bar) + (bar == 6 ? 1 : 0)) << i << " " << bar;
            EXPECT_EQ(b.barStart(i, bar)->position, a.barStart(i, bar)->position);
            EXPECT_EQ(b.barStart(i, bar)->serial, a.barStart(i, bar)->serial);
        }
    }
}

TEST(PhraseState, MalformedStateIsRefusedWhole) {
    ComposerRig r(9);
    composeNow(r);
    const auto good = state(*r.composer);
    // Record k starts at byte 20 + k * record. Within it the cases aim at the instrument at 0,
    // pitch at 16, duration at 20, bar at 24, position at 28 and the sound from 48 on. For example
    // 20 + 48 + 4 * 7 = 96 is the eighth sound value of the first note.
    const size_t record = 48 + 4 * kX;
    const auto put = [](std::vector<uint8_t>& s, size_t at, uint32_t word) { std::memcpy(&s[at], &word, 4); };
    const auto putFloat = [](std::vector<uint8_t>& s, size_t at, float f) { std::memcpy(&s[at], &f, 4); };
    const struct {
        const char* name;
        // Each function spoils its own copy of the good state. Where the length changes on
        // purpose, as in the header-only case, the total is adjusted too, so the refusal has to
        // come from the missing notes and not from a size mismatch.
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"instrument count", [&](auto& s) { put(s, 4, 5); }},
        {"bar count", [&](auto& s) { put(s, 8, 7); }},
        {"note header size", [&](auto& s) { put(s, 12, 36); }},
        {"sound size", [&](auto& s) { put(s, 16, 148); }},
        {"total larger than given", [&](auto& s) { put(s, 0, uint32_t(s.size() + record)); }},
        {"total smaller than given", [&](auto& s) { put(s, 0, uint32_t(s.size() - record)); }},
        {"truncated", [&](auto& s) { s.resize(s.size() - 7); }},
        {"header only", [&](auto& s) { s.resize(20); put(s, 0, 20); }},
        {"too short for a header", [&](auto& s) { s.resize(12); }},
        {"instrument 4", [&](auto& s) { put(s, 20 + 3 * record, 4); }},
        {"instrument -1", [&](auto& s) { put(s, 20, 0xFFFFFFFFu); }},
        {"bar 7", [&](auto& s) { putFloat(s, s.size() - record + 24, 7.0f); }},
        {"bar -1", [&](auto& s) { putFloat(s, 20 + 24, -1.0f); }},
        {"bar 2.5", [&](auto& s) { putFloat(s, 20 + 24, 0.5f); }},
        {"NaN pitch", [&](auto& s) { putFloat(s, 20 + record + 16, NAN); }},
        {"infinite sound", [&](auto& s) { putFloat(s, 20 + 48 + 4 * 7, INFINITY); }},
        {"NaN position", [&](auto& s) { putFloat(s, 20 + 28, NAN); }},
        {"huge duration", [&](auto& s) { putFloat(s, 20 + 20, 1e30f); }},
        {"last instrument missing", [&](auto& s) {
             // Steps from record to record until the low byte of the instrument word is 3, then
             // cuts there. This relies on the records being grouped by instrument in rising order.
             // What is left has sound records and a matching total, but no notes for instrument 3.
             size_t end = 20;
             while (end < s.size() && s[end] != 3) end += record;
             s.resize(end);
             put(s, 0, uint32_t(end));
         }},
    };
    for (const auto& c : cases) {
        auto spoiled = good;
        c.spoil(spoiled);
        ComposerRig loaded(10);
        loaded.composer->loadPhraseState(spoiled.data(), spoiled.size());
        EXPECT_FALSE(loaded.composer->phraseMemory().isComplete()) << c.name;
        EXPECT_EQ(loaded.composer->phraseState(), nullptr) << c.name;
        // Refusing whole means that notes read before the bad record must not stay behind. A fault
        // in the last record, such as bar 7, would otherwise leave the earlier instruments filled.
        for (int i = 0; i < kInstruments; ++i) EXPECT_EQ(loaded.composer->phraseMemory().first(i), nullptr) << c.name;
        // The next note composes a new phrase.
        EXPECT_GE(loaded.start(0.0), 0.0f) << c.name;
        EXPECT_TRUE(loaded.composer->phraseMemory().isComplete()) << c.name;
    }
    ComposerRig loaded(10);
    loaded.composer->loadPhraseState(nullptr, 0);
    EXPECT_FALSE(loaded.composer->phraseMemory().isComplete());
}

TEST(Replay, PlaysBackExactlyWhatCreateRecorded) {
    ComposerRig r(1234);
    r.composer->setComposerParameter(1, 0, 0.5f);  // instrument 1 loops now and then
    r.composer->setComposerParameter(1, 5 - 2, 0.99f);
    r.composer->setComposerParameter(1, 3 - 2, 0.5f);
    r.composer->setComposerParameter(1, 5 - 2, 0.5f);
    r.composer->setComposerParameter(2, 10 - 2, 0.3f);  // and instrument 2 echoes
    std::vector<Note> created[kInstruments];
    for (int i = 0; i < kInstruments; ++i) created[i] = r.play(i, 16);
    EXPECT_FALSE(r.composer->isRecordingEmpty());

    r.setMode(true);
    // The mode is switched first and playback then taken back to the start, so that the replay
    // begins with the first recorded note and lines up index by index with what was created.
    r.composer->restart();
    for (int i = 0; i < kInstruments; ++i) {
        const auto replayed = r.play(i, 16);
        ASSERT_EQ(replayed.size(), created[i].size()) << i;
        // More than 30 notes in 16 bars keep the comparison from passing on an almost empty
        // recording.
        ASSERT_GT(replayed.size(), 30u);
        for (size_t k = 0; k < replayed.size(); ++k) {
            // Only the start gets a tolerance. Duration, pitch and sound must match to the last
            // bit, which they could not if Replay drew them anew, as loops with renewal and echoes
            // are part of what was recorded.
            EXPECT_NEAR(replayed[k].start, created[i][k].start, 0.05) << i << " note " << k;
            EXPECT_EQ(replayed[k].duration, created[i][k].duration);
            EXPECT_EQ(replayed[k].pitch, created[i][k].pitch);
            EXPECT_EQ(replayed[k].sound, created[i][k].sound);
        }
    }
}

// Looping bar 0 with nothing renewed: every played bar repeats the phrase's bar 0,
// and its pitches follow a later change of scale and range.
TEST(Looping, RepeatsThePhraseBarAndFollowsScaleAndRange) {
    ComposerRig r(4711);
    r.barWeights(0, 0.3f);
    r.rhythmBlocks[0][9] = 1.0f;  // eighths as well as sixteenths
    composeNow(r);
    // The mask must be set before the repeat chance on the next line, because raising that chance
    // takes a decision at once, with whatever mask is in force.
    r.composer->setComposerParameter(0, 7 - 2, 0.5f);  // bar 0 only
    r.composer->setComposerParameter(0, 0, 1.0f);
    const auto bar0 = phraseNotes(*r.composer, 0, 0);
    ASSERT_GE(bar0.size(), 2u);  // no rest bar in between
    ComposerRig::Track track;
    r.play(track, 0, 1);  // into the loop
    // Both passes go on with the same track, so the second shows that a change of scale and range
    // reaches a loop that is already running, with no recomposing in between.
    for (const bool changed : {false, true}) {
        if (changed) {
            r.onlyPitchClass(0, 7);
            r.range(0, 0.1f, 0.5f);
        }
        const auto played = r.play(track, 0, 6);
        // Six rounds of the bar give six times its notes; one more or less is allowed because
        // playing may begin or end at a note on the edge.
        EXPECT_NEAR(double(played.size()), 6.0 * bar0.size(), 1.0);
        for (size_t k = 0; k < played.size(); ++k) {
            // Folds the start time into one bar: a note 4.3 bars into the track gives 0.3, which
            // can be compared with the stored position. The small tolerance below absorbs the
            // rounding of this division.
            const double inBar = std::fmod(played[k].start, kBar) / kBar;
            const PhraseNote* n = nullptr;
            for (const auto& candidate : bar0)
                if (std::abs(candidate.position - inBar) < 1e-4) n = &candidate;
            ASSERT_NE(n, nullptr) << "note " << k << " at " << inBar;
            EXPECT_EQ(played[k].duration, n->duration);
            EXPECT_EQ(played[k].sound, n->sound);
            const int index = pitchIndex(played[k].pitch);
            if (changed) {
                // Index 0 has pitch class 9, so class 7 falls on 10, 22, 34 and 46: (10 + 9) % 12
                // = 7. With the upper limit of 48 the highest possible result is 46.
                EXPECT_EQ((index + 9) % 12, 7) << k;
                EXPECT_LE(index, 48);
            }
        }
        // The phrase holds a draw between 0 and 1 for the pitch, and the scale and range are
        // applied while playing. That is why the heard pitches can change while the stored notes
        // stay equal.
        EXPECT_EQ(phraseNotes(*r.composer, 0, 0), bar0);  // nothing written back
    }
}

TEST(Looping, RecomposingTheBarBeingPlayedRestartsItAtTheCurrentPlace) {
    ComposerRig r(99);
    composeNow(r);
    r.composer->setComposerParameter(0, 7 - 2, 0.5f);
    r.composer->setComposerParameter(0, 0, 1.0f);
    ComposerRig::Track track;
    // Stops inside the third round, so the recomposed bar is replaced in the middle of being
    // played and the pointer to the next note must be found again.
    r.play(track, 0, 2.4);
    const int bar = r.composer->phraseMemory().currentBar(0);
    ASSERT_EQ(bar, 0);
    const auto old = phraseNotes(*r.composer, 0, 0);
    r.composer->recomposePhraseBar(0, bar, r.time);
    const auto fresh = phraseNotes(*r.composer, 0, 0);
    // If the new bar happened to equal the old one, the test could not tell which of them the next
    // note came from.
    ASSERT_NE(fresh, old);
    EXPECT_EQ(r.composer->phraseMemory().noteCount(0, 0), int(fresh.size()));
    EXPECT_EQ(phraseNotes(*r.composer, 0, 1).front().bar, 1.0f);  // the next bar is untouched

    // The next note comes from the new bar, at or after the place reached in the host's bar.
    const double reached = track.position / kBar;
    const auto played = r.play(track, 0, 1);
    ASSERT_FALSE(played.empty());
    const double at = std::fmod(played.front().start, kBar) / kBar;
    EXPECT_GE(at, reached);
    bool fromNewBar = false;
    // The position alone would not prove the origin, since notes of the old and new bar can share
    // a place on the grid. The sound must match as well.
    for (const auto& n : fresh) fromNewBar |= n.sound == played.front().sound && std::abs(n.position - at) < 1e-4;
    EXPECT_TRUE(fromNewBar);
}

// What a looping instrument invents is written back into its phrase bar by the rewrite chances.
TEST(Looping, RewriteChancesWriteInventedPitchAndSoundIntoThePhrase) {
    // The first case invents and writes back pitch, the second sound. The third invents both and
    // writes neither, so the phrase must stay as it was although something else is heard.
    const struct {
        float newPitch, rewritePitch, newSound, rewriteSound;
    } cases[] = {{1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        ComposerRig r(31);
        r.range(0, 0.2f, 0.8f);
        composeNow(r);
        r.composer->setComposerParameter(0, 7 - 2, 0.5f);
        r.composer->setComposerParameter(0, 3 - 2, c.newPitch);
        r.composer->setComposerParameter(0, 4 - 2, c.rewritePitch);
        r.composer->setComposerParameter(0, 5 - 2, c.newSound);
        r.composer->setComposerParameter(0, 6 - 2, c.rewriteSound);
        r.composer->setComposerParameter(0, 0, 1.0f);
        ComposerRig::Track track;
        r.play(track, 0, 1);
        // Taken around a single round of the loop, these two snapshots show just what that round
        // wrote. The bar played before it brings the instrument into the loop.
        const auto before = phraseNotes(*r.composer, 0, 0);
        const auto played = r.play(track, 0, 1);
        const auto after = phraseNotes(*r.composer, 0, 0);
        ASSERT_EQ(after.size(), before.size());
        ASSERT_FALSE(played.empty());
        for (const auto& n : played) {
            const double inBar = std::fmod(n.start, kBar) / kBar;
            for (size_t k = 0; k < after.size(); ++k) {
                if (std::abs(after[k].position - inBar) > 1e-4) continue;
                const bool pitchWritten = c.rewritePitch > 0.0f, soundWritten = c.rewriteSound > 0.0f;
                // Stored and played sound agree in two ways: the invented sound was written, or
                // none was invented and the stored one was played. With newSound 1 and
                // rewriteSound 0 they must differ.
                EXPECT_EQ(after[k].sound == n.sound, soundWritten || c.newSound == 0.0f);
                EXPECT_EQ(after[k].sound == before[k].sound, !soundWritten);
                // A rewritten pitch may land on its old draw: each index has one draw.
                if (!pitchWritten) {
                    EXPECT_EQ(after[k].pitch, before[k].pitch);
                }
                if (pitchWritten) {
                    // A draw that gives the played pitch back, not the pitch itself.
                    EXPECT_GE(after[k].pitch, 0.0f);
                    EXPECT_LT(after[k].pitch, 1.0f);
                    EXPECT_NE(after[k].pitch, n.pitch);
                }
            }
        }
        // Replayed without renewal, the bar now plays what was written.
        r.composer->setComposerParameter(0, 3 - 2, 0.0f);
        // The rewrite chances stay as they are, but with both renewal chances at zero nothing new
        // arises that could be written. What is heard now is the content of the phrase bar.
        r.composer->setComposerParameter(0, 5 - 2, 0.0f);
        const auto again = r.play(track, 0, 1);
        ASSERT_FALSE(again.empty());
        for (const auto& n : again) {
            const double inBar = std::fmod(n.start, kBar) / kBar;
            // Pairs the notes of the two rounds by their place in the bar, not by index, because a
            // round may begin at a different note.
            for (const auto& earlier : played) {
                if (std::abs(std::fmod(earlier.start, kBar) / kBar - inBar) > 1e-4) continue;
                if (c.rewritePitch > 0.0f) {
                    EXPECT_EQ(n.pitch, earlier.pitch) << inBar;
                }
                if (c.rewriteSound > 0.0f) {
                    EXPECT_EQ(n.sound, earlier.sound) << inBar;
                }
            }
        }
    }
}

TEST(Looping, EditorIsToldThePhraseBarPlayed) {
    ComposerRig r(12);
    RecordingBarListener editor;
    r.composer->setPhraseBarListener(&editor);
    r.barWeights(1, 0.0f);
    r.barWeight(1, 0, 1.0f);
    r.onlyDuration(1, 0);  // a note on every bar start
    composeNow(r);
    r.composer->setComposerParameter(1, 7 - 2, 0.25f);  // phrase bar 1 only
    r.composer->setComposerParameter(1, 0, 1.0f);
    r.play(1, 4);
    ASSERT_GE(editor.calls.size(), 4u);
    for (const auto& call : editor.calls) {
        EXPECT_EQ(call.instrument, 1);
        // The mask 0.25 selects bar 1 counted from zero, while the listener receives 2: the editor
        // is given bars counted from one. The first call must agree as well, since the loop
        // decision was taken before playing began.
        EXPECT_EQ(call.phraseBar, 2);
    }
    r.setMode(true);  // Replay tells nothing
    // Cleared after the mode change and before the restart, so calls from Create mode, or from the
    // switch itself, do not count against Replay.
    editor.calls.clear();
    r.composer->restart();
    r.play(1, 2);
    EXPECT_TRUE(editor.calls.empty());
}
