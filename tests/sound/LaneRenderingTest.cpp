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
    for (int width : {4, 8})
        if (width <= FilterLanes::widest()) out.push_back(width);
    return out;
}

// Filters in states a channel seldom reaches, in a number that leaves lanes empty:
// the gain ramp after a resonance change while sounding, idling on silent input
// (also after a whisper, whose output is quiet at once, so that idling begins inside
// a run of frames the lanes take together), cutoffs moving fast, slowly, to NaN and
// infinity.
TEST(LaneRendering, FiltersMatchVoiceByVoiceThroughRampIdleAndBadCutoffs) {
    constexpr int kVoices = 13;
    constexpr int32_t kFrames = 256;
    for (int width : widths()) {
        VoiceFilter plain[kVoices], lanes[kVoices];
        std::vector<float> in[kVoices], cutoffs[kVoices], expected[kVoices], got[kVoices];
        for (int v = 0; v < kVoices; ++v) {
            plain[v].setParameter(2, 0.1f * v);
            plain[v].setParameter(3, v % 3 == 0 ? 0.0f : 0.3f);
            const bool whisper = v >= 11;
            for (int n = 0; n < 50; ++n) plain[v].process(whisper ? 1e-20f : std::sin(0.2f * n));
            // While it sounds, a resonance change ramps the gain over 100 frames.
            plain[v].setParameter(1, 0.05f * v);
            lanes[v] = plain[v];
            for (int32_t n = 0; n < 6 * kFrames; ++n) {
                in[v].push_back(whisper ? (n < 20 ? 1e-20f : 0.0f)
                                : v % 4 == 1 && n > 40 ? 0.0f
                                                       : std::sin(0.01f * (v + 1) * n));
                const float sweep = v % 4 == 2 ? n * 0.01f : 0.4f + n * 1e-4f;
                cutoffs[v].push_back(v == 7 && n > 300 ? kNaN : v == 8 && n > 200 ? kInf : sweep);
            }
            expected[v].resize(in[v].size());
            got[v].resize(in[v].size());
            plain[v].process(in[v].data(), cutoffs[v].data(), expected[v].data(), 6 * kFrames);
        }
        for (int32_t at = 0; at < 6 * kFrames; at += kFrames) {
            VoiceFilter* f[kVoices];
            const float* i[kVoices];
            const float* c[kVoices];
            float* o[kVoices];
            for (int v = 0; v < kVoices; ++v)
                f[v] = &lanes[v], i[v] = in[v].data() + at, c[v] = cutoffs[v].data() + at, o[v] = got[v].data() + at;
            FilterLanes::process(width, f, i, c, o, kVoices, kFrames);
        }
        for (int v = 0; v < kVoices; ++v) {
            EXPECT_EQ(std::memcmp(expected[v].data(), got[v].data(), expected[v].size() * sizeof(float)), 0)
                << "voice " << v << ", width " << width;
            EXPECT_EQ(lanes[v].getQuietOutputRun(), plain[v].getQuietOutputRun()) << "voice " << v;
            EXPECT_EQ(lanes[v].getOutGain(), plain[v].getOutGain()) << "voice " << v;
        }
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
