// Voices summed and filtered side by side in SIMD lanes against the same work done
// voice by voice: filters in hard states, and channels on random busy note loads and
// bad input, rendered both ways, must give the same output bit for bit, never a NaN.
#include "sound/FilterLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sound/FilterSweep.h"
#include "sound/InstrumentChannel.h"
#include "sound/VoiceFilter.h"

namespace {

constexpr int X = InstrumentChannel::kParameterCount;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Lcg {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// One channel filtering voice by voice and one in lanes of `width`, set up alike
// with samples in all four slots, chorus and reverb.
struct Pair {
    std::unique_ptr<InstrumentChannel> channels[2] = {std::make_unique<InstrumentChannel>(),
                                                      std::make_unique<InstrumentChannel>()};
    std::vector<float> out[2][2];

    Pair(int width, float rate) {
        const char* samples[4] = {"kick", "pluck", "bell", "hat"};
        for (int c = 0; c < 2; ++c) {
            InstrumentChannel& channel = *channels[c];
            channel.setLaneWidth(c == 0 ? 1 : width);
            channel.setSampleRate(rate);
            for (int k = 0; k < 4; ++k) {
                channel.setSampleFile(k, (std::string(BRUNAVEL_BINARY_DIR) + "/sound/" + samples[k] + ".wav").c_str());
                channel.setSampleEnabled(k, 1);
            }
            const float effects[14] = {0.5f, 0.5f, 0.3f, 0.3f, 0.4f, 0.35f, 0.3f, 0.5f,
                                       0.0f, 0.7f, 0.3f, 0.6f, 0.4f, 1.0f};
            for (int i = 0; i < 14; ++i) channel.setParameter(23 + i, effects[i]);
            channel.setParameter(37, 0.3f);
        }
    }
    void noteOn(int32_t offset, const float* sound, float pitch, int32_t length) {
        for (auto& channel : channels) channel->noteOn(offset, sound, pitch, length);
    }
    void setSampleRate(float rate) {
        for (auto& channel : channels) channel->setSampleRate(rate);
    }
    void render(int32_t frames) {
        for (int c = 0; c < 2; ++c) {
            const size_t at = out[c][0].size();
            out[c][0].resize(at + frames, 0.0f);
            out[c][1].resize(at + frames, 0.0f);
            float* outputs[2] = {out[c][0].data() + at, out[c][1].data() + at};
            channels[c]->process(nullptr, outputs, frames);
        }
    }
    void expectSame(const std::string& what) const {
        for (int side = 0; side < 2; ++side) {
            const std::vector<float>& plain = out[0][side];
            const std::vector<float>& lanes = out[1][side];
            ASSERT_EQ(plain.size(), lanes.size());
            for (size_t n = 0; n < plain.size(); ++n) {
                ASSERT_TRUE(std::isfinite(plain[n])) << what << ", frame " << n;
                ASSERT_EQ(std::memcmp(&plain[n], &lanes[n], sizeof(float)), 0)
                    << what << ", side " << side << ", frame " << n << ": " << plain[n] << " vs " << lanes[n];
            }
        }
    }
};

// Any sound: all oscillators, sample choice, sweeps, resonance and mix at random;
// short envelopes so that voices end inside blocks too.
std::vector<float> randomSound(Lcg& random) {
    std::vector<float> p(X);
    for (float& v : p) v = random.next();
    p[4] *= 0.05f;  // attack up to 50 ms
    p[5] *= 0.2f;   // decay
    p[7] *= 0.5f;   // release
    return p;
}

std::vector<int> widths() {
    std::vector<int> out;
    for (int width : {4, 8, 16})
        if (width <= FilterLanes::widest()) out.push_back(width);
    return out;
}

constexpr int kMostVoices = 24;
constexpr int32_t kFilterFrames = 1536;

// Filters count voices' rows of input and cutoffs from the same start once voice by
// voice and once in lanes of every width, cut into whole tiles and into odd stretches,
// and expects the same outputs, quiet runs and gains bit for bit. Only NaNs may differ
// in sign: where two meet, which one an add or multiply passes on follows the order
// of its operands, which the compiler may choose differently for each path.
void expectLanesMatchVoiceByVoice(const VoiceFilter* start, int count, const std::vector<float>* in,
                                  const std::vector<float>* cutoffs) {
    const std::vector<int32_t> splits[] = {{256, 256, 256, 256, 256, 256}, {256, 253, 3, 256, 200, 312, 256}};
    VoiceFilter plain[kMostVoices];
    std::vector<float> expected[kMostVoices];
    for (int v = 0; v < count; ++v) {
        plain[v] = start[v];
        expected[v].resize(kFilterFrames);
        plain[v].process(in[v].data(), cutoffs[v].data(), expected[v].data(), kFilterFrames);
    }
    for (int width : widths()) {
        for (const std::vector<int32_t>& split : splits) {
            VoiceFilter lanes[kMostVoices];
            std::vector<float> got[kMostVoices];
            for (int v = 0; v < count; ++v) lanes[v] = start[v], got[v].resize(kFilterFrames);
            int32_t at = 0;
            for (int32_t frames : split) {
                VoiceFilter* f[kMostVoices];
                const float* i[kMostVoices];
                const float* c[kMostVoices];
                float* o[kMostVoices];
                for (int v = 0; v < count; ++v)
                    f[v] = &lanes[v], i[v] = in[v].data() + at, c[v] = cutoffs[v].data() + at,
                    o[v] = got[v].data() + at;
                FilterLanes::process(width, f, i, c, o, count, frames);
                at += frames;
            }
            ASSERT_EQ(at, kFilterFrames);
            for (int v = 0; v < count; ++v) {
                const std::string what = "voice " + std::to_string(v) + " of " + std::to_string(count) + ", width " +
                                         std::to_string(width) + ", " + std::to_string(split.size()) + " stretches";
                for (int32_t n = 0; n < kFilterFrames; ++n) {
                    const float e = expected[v][n], g = got[v][n];
                    ASSERT_TRUE(std::memcmp(&e, &g, sizeof(float)) == 0 || (std::isnan(e) && std::isnan(g)))
                        << what << ", frame " << n << ": " << e << " vs " << g;
                }
                EXPECT_EQ(lanes[v].getQuietOutputRun(), plain[v].getQuietOutputRun()) << what;
                EXPECT_EQ(lanes[v].getOutGain(), plain[v].getOutGain()) << what;
            }
        }
    }
}

// Filters in states a channel seldom reaches, in numbers that fill some groups of
// lanes and leave the last one partly empty: the gain ramp after a resonance change
// while sounding, idling on silent input (also after a whisper, whose output is quiet
// at once, so that idling begins inside a run of frames the lanes take together),
// sound coming back after idling, cutoffs moving fast, slowly, not at all, to NaN and
// infinity; stretches of whole tiles and of odd lengths.
TEST(LaneRendering, FiltersMatchVoiceByVoiceThroughRampIdleAndBadCutoffs) {
    for (int count : {1, 7, 9, 13, 17, 24}) {
        VoiceFilter start[kMostVoices];
        std::vector<float> in[kMostVoices], cutoffs[kMostVoices];
        for (int v = 0; v < count; ++v) {
            start[v].setParameter(2, 0.1f * (v % 13));
            start[v].setParameter(3, v % 3 == 0 ? 0.0f : 0.3f);
            const bool whisper = v == 11 || v == 12;
            const bool returns = v % 6 == 5;
            for (int n = 0; n < 50; ++n) start[v].process(whisper ? 1e-20f : std::sin(0.2f * n));
            // While it sounds, a resonance change ramps the gain over 100 frames.
            start[v].setParameter(1, 0.05f * (v % 13));
            for (int32_t n = 0; n < kFilterFrames; ++n) {
                const float sound = std::sin(0.01f * (v + 1) * n);
                in[v].push_back(whisper ? (n < 20 ? 1e-20f : 0.0f)
                                : returns ? (n < 100 || n >= 1400 ? sound : 0.0f)
                                : v % 4 == 1 && n > 40 ? 0.0f
                                                       : sound);
                // From voice 16 on, the cutoffs of whole groups of lanes hold still
                // but for a few (the last of each group among them, at tiles of its
                // own) that jump to and fro, back to where they were, at the start of a tile.
                const bool jumps = v == 19 || v == 20 || v == 23;
                const int32_t jumpAt = v == 23 ? n + 24 : n;
                const float sweep = jumps       ? (jumpAt / 40 % 2 ? 0.5f : 0.3f)
                                    : v >= 16    ? 0.3f + 0.01f * (v - 16)
                                    : v % 4 == 2 ? n * 0.01f
                                    : v % 4 == 3 ? 0.6f
                                                 : 0.4f + n * 1e-4f;
                cutoffs[v].push_back(v == 7 && n > 300 ? kNaN : v == 8 && n > 200 ? kInf : sweep);
            }
        }
        expectLanesMatchVoiceByVoice(start, count, in, cutoffs);
    }
}

// Inputs under cutoffs that hold still, so that the lanes take their steadiest path:
// voices whose input stops (at +0 or -0) and then runs into idling, after a whisper,
// after loud sound or after a murmur whose output goes in and out of quiet; single
// zero inputs among quiet ones, ending the stretch on a quiet output; a NaN or an
// infinite input. A group's first voice to stop (whose zero run the lanes start from
// a tile of nonzero inputs) is of each kind and stops at every frame of a tile.
TEST(LaneRendering, FiltersMatchVoiceByVoiceWhereInputsStopOrTurnBad) {
    for (int count : {1, 7, 9, 24}) {
        for (int32_t shift = 0; shift < 32; ++shift) {
            VoiceFilter start[kMostVoices];
            std::vector<float> in[kMostVoices], cutoffs[kMostVoices];
            for (int v = 0; v < count; ++v) {
                enum { kWhisper, kLoud, kSingleZeros, kMurmur };
                const int kind = (v + shift / 8) % 4;
                start[v].setParameter(1, 0.3f + 0.02f * v);
                // The murmur passes mostly dry, so that its output goes in and out of
                // quiet with its input, frame by frame.
                start[v].setParameter(3, kind == kMurmur ? 0.9f : v % 3 == 0 ? 0.2f : 0.0f);
                const int32_t stop = kind == kSingleZeros ? kFilterFrames : 300 + shift % 8 + v + v / 8;
                const float silence = v % 2 ? -0.0f : 0.0f;
                for (int32_t n = 0; n < kFilterFrames; ++n) {
                    const float sound = std::sin(0.05f * (v + 1) * n);
                    float x = kind == kLoud     ? sound
                              : kind == kMurmur ? (n % 3 ? 2e-4f : 5e-5f)
                                                : 1e-6f * sound + (sound < 0.0f ? -1e-6f : 1e-6f);
                    if (kind == kSingleZeros && (n + v) % 37 == 0) x = silence;
                    if (n >= stop) x = silence;
                    if (v == 6 && n == 700) x = kNaN;
                    if (v == 10 && n == 500) x = kInf;
                    in[v].push_back(x);
                    cutoffs[v].push_back(0.2f + 0.02f * v);
                }
            }
            expectLanesMatchVoiceByVoice(start, count, in, cutoffs);
        }
    }
}

// Sweeps rendered side by side against each on its own, in numbers that fill some
// groups and leave the last one partly empty: ramps ending inside a stretch, on its
// last frame and just after it, sweeps not triggered, never moving, at their end
// from the start, falling or pinned at the extremes; stretches long, odd and of one frame.
TEST(LaneRendering, SweepsSideBySideMatchOneByOne) {
    constexpr int kMostSweeps = 24;
    const int32_t steps[] = {0, 1, 5, 100, 255, 256, 257, 300, 700, 44100};
    const int32_t split[] = {256, 1, 37, 256, 3, 200, 256, 1, 256};
    for (int count : {1, 3, 8, 9, 13, 24}) {
        FilterSweep plain[kMostSweeps], sideBySide[kMostSweeps];
        for (int i = 0; i < count; ++i) {
            const float from = i % 7 == 6 ? 1.0f : 0.1f * (i % 5);
            const float to = i % 4 == 1 ? 0.0f : 1.0f - 0.03f * i;
            const float trigger = i % 6 == 4 ? 0.5f : 0.9f;
            plain[i].setup(from, to, steps[i % 10] / 44100.0f, trigger);
            sideBySide[i] = plain[i];
        }
        std::vector<float> expected[kMostSweeps], got[kMostSweeps];
        int32_t at = 0;
        for (int32_t frames : split) {
            FilterSweep* sweeps[kMostSweeps];
            float* rows[kMostSweeps];
            for (int i = 0; i < count; ++i) {
                expected[i].resize(at + frames);
                got[i].resize(at + frames);
                plain[i].render(expected[i].data() + at, frames);
                sweeps[i] = &sideBySide[i];
                rows[i] = got[i].data() + at;
            }
            FilterSweep::renderSideBySide(sweeps, rows, count, frames);
            at += frames;
        }
        for (int i = 0; i < count; ++i) {
            const std::string what = "sweep " + std::to_string(i) + " of " + std::to_string(count);
            EXPECT_EQ(std::memcmp(expected[i].data(), got[i].data(), at * sizeof(float)), 0) << what;
            EXPECT_EQ(plain[i].settled(), sideBySide[i].settled()) << what;
            const float next[2] = {plain[i].step(), sideBySide[i].step()};
            EXPECT_EQ(std::memcmp(&next[0], &next[1], sizeof(float)), 0) << what;
        }
    }
}

// A voice's row of cutoffs holds a value left by its last note when the next note's
// sweep ends at just that value: the new ramp must not be taken for it, neither
// when lanes rendered it nor when voice by voice did in between.
TEST(LaneRendering, SweepEndingAtTheLastNotesCutoff) {
    FilterSweep ramp;
    ramp.setup(0.1f, 0.7f, 0.001f, 1.0f);
    float values[256];
    ramp.render(values, 256);
    ASSERT_TRUE(ramp.settled());
    std::vector<float> held(X, 0.0f), swept(X, 0.0f);
    for (std::vector<float>* p : {&held, &swept}) {
        (*p)[0] = 1.0f;                            // sine
        (*p)[12] = (*p)[13] = (*p)[14] = 0.5f;     // resonance, Q, mix
        (*p)[15] = 0.5f;                           // pan
    }
    held[8] = ramp.value();  // still at its start: no trigger, no sustain
    swept[6] = 1.0f;
    swept[8] = 0.1f, swept[9] = 0.7f, swept[10] = 0.001f, swept[11] = 1.0f;
    for (int width : widths())
        for (bool plainMeanwhile : {false, true}) {
            Pair pair(width, 44100.0f);
            for (auto& channel : pair.channels)
                for (int k = 0; k < 4; ++k) channel->setSampleEnabled(k, 0);
            pair.noteOn(0, held.data(), 0.5f, 1000);
            for (int block = 0; block < 40 && (block == 0 || pair.channels[1]->activeVoiceCount() > 0); ++block)
                pair.render(512);
            ASSERT_EQ(pair.channels[1]->activeVoiceCount(), 0);
            // The ramp starts and ends in the block's second stretch.
            pair.noteOn(256, swept.data(), 0.5f, 44100);
            if (plainMeanwhile) pair.channels[1]->setLaneWidth(1);
            pair.render(512);
            pair.channels[1]->setLaneWidth(width);
            pair.render(512);
            pair.expectSame("width " + std::to_string(width) + (plainMeanwhile ? ", plain meanwhile" : ""));
        }
}

TEST(LaneRendering, ChannelMatchesVoiceByVoiceOnBusyRandomLoads) {
    for (int width : widths())
        for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
            Pair pair(width, rate);
            Lcg random{static_cast<uint32_t>(width * 7 + static_cast<int>(rate))};
            constexpr int kBlock = 512;
            // Four notes a block, at offsets walking through every frame of a block,
            // keep the 24 voices full so that notes steal.
            int offset = 0;
            for (int block = 0; block < static_cast<int>(rate) * 2 / kBlock; ++block) {
                for (int k = 0; k < 4; ++k, offset = (offset + 131) % kBlock) {
                    const std::vector<float> sound = randomSound(random);
                    pair.noteOn(offset, sound.data(), random.next(), static_cast<int32_t>(random.next() * rate));
                }
                pair.render(kBlock);
            }
            EXPECT_GE(pair.channels[1]->activeVoiceCount(), 20) << "the load must keep the voices busy";
            pair.expectSame("width " + std::to_string(width) + " at " + std::to_string(static_cast<int>(rate)));
        }
}

// A voice that has whispered almost long enough to be taken for ended is added on its
// own, while the loud voices around it are added together: each frame must still get
// them in the order they sound, which the rounding shows only with loud voices before
// the whisper and after it.
TEST(LaneRendering, ChannelMatchesVoiceByVoiceWithAWhisperBetweenLoudVoices) {
    for (int width : widths()) {
        Pair pair(width, 44100.0f);
        for (auto& channel : pair.channels)
            for (int k = 0; k < 4; ++k) channel->setSampleEnabled(k, 0);
        std::vector<float> loud(X, 0.0f), whisper(X, 0.0f);
        loud[0] = loud[1] = 0.5f;
        loud[6] = 1.0f;
        // Sustained far below the quiet level, but not 0.
        whisper[0] = 0.002f;
        whisper[4] = whisper[5] = 0.001f;
        whisper[6] = 0.002f;
        for (std::vector<float>* sound : {&loud, &whisper}) {
            (*sound)[14] = 1.0f;  // unfiltered
            (*sound)[15] = sound == &loud ? 0.7f : 0.4f;
        }
        pair.noteOn(0, loud.data(), 0.3f, 1 << 20);
        pair.noteOn(1, loud.data(), 0.45f, 1 << 20);
        pair.noteOn(2, whisper.data(), 0.5f, 1 << 20);
        pair.noteOn(3, loud.data(), 0.6f, 1 << 20);
        for (int block = 0; block < 20; ++block) pair.render(333);
        EXPECT_EQ(pair.channels[1]->activeVoiceCount(), 4);
        pair.expectSame("width " + std::to_string(width));
    }
}

TEST(LaneRendering, ChannelMatchesVoiceByVoiceOnBadInput) {
    for (int width : widths()) {
        Pair pair(width, 44100.0f);
        Lcg random{99};
        struct Step {
            const char* what;
            int32_t block;
            float rate;  // 0: unchanged
            float badValue;
            float pitch;
            int32_t length;
        };
        const Step steps[] = {
            {"NaN in the sound", 512, 0.0f, kNaN, 0.5f, 20000},
            {"infinity in the sound", 512, 0.0f, kInf, 0.3f, 20000},
            {"minus infinity, NaN pitch", 64, 0.0f, -kInf, kNaN, 20000},
            {"infinite pitch, negative length", 1, 0.0f, 0.5f, kInf, -5},
            {"rate change", 8192, 96000.0f, 0.2f, 0.7f, 1 << 30},
            {"rate changes back inside the note", 8192, 48000.0f, kNaN, 0.1f, 100000},
            {"blocks of one frame", 1, 0.0f, 0.9f, 0.4f, 3000},
        };
        for (const Step& step : steps) {
            if (step.rate > 0.0f) pair.setSampleRate(step.rate);
            for (int note = 0; note < 30; ++note) {
                std::vector<float> sound = randomSound(random);
                sound[static_cast<size_t>(random.next() * X)] = step.badValue;
                pair.noteOn(0, sound.data(), step.pitch, step.length);
                // Blocks of one frame start a note every frame; give them a few more.
                for (int b = 0; b < (step.block == 1 ? 50 : 1); ++b) pair.render(step.block);
            }
            pair.expectSame(std::string(step.what) + ", width " + std::to_string(width));
        }
    }
}

}  // namespace
