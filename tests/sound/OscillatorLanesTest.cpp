// Oscillator sums in lanes against the same voices summed one by one: voices whose
// sounding oscillators share one phase (the usual case) side by side with voices
// whose phases came apart, in groups that leave lanes empty, over stretches that end
// inside a tile; outputs and the phases they leave behind must match bit for bit.
#include "sound/OscillatorLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "sound/FilterLanes.h"
#include "sound/SynthVoice.h"
#include "sound/VoiceFilter.h"

namespace {

struct Setup {
    const char* what;
    int32_t rate;
    float frequency;
    float levels[4];
};

// 0.0000005 is below the level at which an oscillator sounds: it must neither add
// nor move. 7999 Hz at 8000 Hz steps almost a whole table a frame. "apart": the
// sine runs alone first, so when all four sound its phase is ahead of the others'.
const Setup kSetups[] = {
    {"four waves", 44100, 440.0f, {0.3f, 0.2f, 0.4f, 0.1f}},
    {"four loud waves", 48000, 97.0f, {0.9f, 0.8f, 0.7f, 1.0f}},
    {"saw alone", 44100, 1000.0f, {0.0f, 1.0f, 0.0f, 0.0f}},
    {"square alone, top band", 96000, 20000.0f, {0.0f, 0.0f, 0.0f, 0.6f}},
    {"sine and triangle", 44100, 55.0f, {0.5f, 0.0f, 0.5f, 0.0f}},
    {"whisper saw", 48000, 3000.0f, {0.7f, 0.0000005f, 0.2f, 0.0f}},
    {"near a table a step", 8000, 7999.0f, {0.25f, 0.25f, 0.25f, 0.25f}},
    {"standing still", 44100, 0.0f, {0.1f, 0.2f, 0.3f, 0.4f}},
    {"apart", 44100, 660.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"off", 44100, 440.0f, {0.5f, 0.5f, 0.0f, 0.0f}},
};
constexpr int kSetupCount = sizeof(kSetups) / sizeof(kSetups[0]);

// Neighbouring voices get different setups, so that every group mixes kinds.
const Setup& setupOf(int voice) { return kSetups[voice * 3 % kSetupCount]; }

void prepare(SynthVoice& voice, const Setup& setup, int variant) {
    voice.setSampleRate(setup.rate);
    // Voices of one setup differ a little in pitch, except where the step is the point.
    voice.setFrequency(setup.rate > 8000 ? setup.frequency * (1.0f + 0.01f * variant) : setup.frequency);
    voice.setLevels(setup.levels[0], setup.levels[1], setup.levels[2], setup.levels[3]);
    voice.setupEnvelope(1.0f, 10.0f, 1.0f, 1e9f, 10.0f);
    voice.start();
    if (std::string(setup.what) == "off") voice.reset();
    if (std::string(setup.what) == "apart") {
        float scratch[77];
        voice.render(scratch, 77);
        voice.setLevels(0.4f, 0.3f, 0.2f, 0.1f);
    }
}

std::vector<int> widths() {
    std::vector<int> out;
    for (int width : {4, 8, 16})
        if (width <= FilterLanes::widest()) out.push_back(width);
    return out;
}

// One stretch of every voice summed voice by voice (plain) and in lanes of the width;
// the sums and the phases left behind must match bit for bit.
void sumBoth(std::vector<SynthVoice>& plain, std::vector<SynthVoice>& lanes, const std::vector<std::string>& names,
             int width, int32_t frames, const std::string& when) {
    const int count = static_cast<int>(plain.size());
    std::vector<SynthVoice>* voices[2] = {&plain, &lanes};
    std::vector<SynthVoice::Stretch> stretches[2] = {std::vector<SynthVoice::Stretch>(count),
                                                     std::vector<SynthVoice::Stretch>(count)};
    std::vector<float> out[2] = {std::vector<float>(count * frames), std::vector<float>(count * frames)};
    for (int side = 0; side < 2; ++side) {
        std::vector<SynthVoice::Stretch*> summed(count);
        std::vector<float*> to(count);
        for (int v = 0; v < count; ++v) {
            (*voices[side])[v].beginStretch(stretches[side][v], frames);
            summed[v] = &stretches[side][v];
            to[v] = out[side].data() + v * frames;
        }
        OscillatorLanes::sum(side == 0 ? 1 : width, summed.data(), to.data(), count, frames);
    }
    for (int v = 0; v < count; ++v) {
        const std::string where = names[v] + " (voice " + std::to_string(v) + " of " + std::to_string(count) +
                                  "), width " + std::to_string(width) + ", " + when;
        ASSERT_EQ(std::memcmp(out[0].data() + v * frames, out[1].data() + v * frames, frames * sizeof(float)), 0)
            << where;
        ASSERT_EQ(stretches[0][v].count, stretches[1][v].count) << where;
        for (int k = 0; k < stretches[0][v].count; ++k)
            ASSERT_EQ(std::memcmp(&stretches[0][v].oscillators[k]->phase, &stretches[1][v].oscillators[k]->phase,
                                  sizeof(double)),
                      0)
                << where << ", oscillator " << k;
    }
}

TEST(OscillatorLanes, MatchVoiceByVoiceWithSharedAndSeparatePhases) {
    // Counts that fill groups, leave lanes empty and run a lone voice.
    for (int width : widths())
        for (int count : {1, 5, 9, 23}) {
            std::vector<SynthVoice> plain(count), lanes(count);
            std::vector<std::string> names(count);
            for (int v = 0; v < count; ++v) {
                prepare(plain[v], setupOf(v), v);
                prepare(lanes[v], setupOf(v), v);
                names[v] = setupOf(v).what;
            }
            // Whole tiles, stretches ending inside one, a single frame; halfway, levels
            // change while the voices sound, so an oscillator that moved while silent
            // would be heard.
            int32_t step = 0;
            for (int32_t frames : {256, 13, 1, 200, 7, 256, 64, 3}) {
                if (++step == 5)
                    for (int v = 0; v < count; v += 2) {
                        plain[v].setLevels(0.1f, 0.0f, 0.6f, 0.3f);
                        lanes[v].setLevels(0.1f, 0.0f, 0.6f, 0.3f);
                    }
                sumBoth(plain, lanes, names, width, frames, "step " + std::to_string(step));
                if (HasFatalFailure()) return;
            }
        }
}

// Phases and steps at the edges of the lanes' fixed point (2^-41 units): steps whose
// lowest bit is just at or just below that unit, phases between two units, and a phase
// and a step that both nearly span the table. Voices that cannot run in fixed point
// must take another path, not a rounded phase.
TEST(OscillatorLanes, MatchVoiceByVoiceAtTheEdgesOfThePhaseGrid) {
    struct Edge {
        const char* what;
        double phase;
        float increment;
    };
    const Edge edges[] = {
        {"step 2^-18", 0.0, 0x1p-18f},
        {"step 2^-18 with its last bit at 2^-41", 1000.0, 0x1.000002p-18f},
        {"step with its last bit at 2^-42", 5.0, 0x1.000002p-19f},
        {"tiny step", 3.0, 1e-30f},
        {"phase between units", 0x1p-42, 1.5f},
        {"phase between units at the end", 2048.0 - 0x1p-42, 7.25f},
        {"phase and step near a table", 2048.0 - 0x1p-41, 2048.0f - 0x1p-13f},
        {"step near a table", 0.5, 2048.0f - 0x1p-13f},
        {"wrap onto 0", 2047.75, 0.25f},
        {"ordinary", 17.0, 20.4326f},
    };
    const int count = sizeof(edges) / sizeof(edges[0]);
    for (int width : widths()) {
        std::vector<SynthVoice> plain(count), lanes(count);
        std::vector<std::string> names(count);
        for (int v = 0; v < count; ++v) {
            for (SynthVoice* voice : {&plain[v], &lanes[v]}) {
                prepare(*voice, kSetups[0], 0);
                SynthVoice::Stretch stretch;
                voice->beginStretch(stretch, 0);
                for (int k = 0; k < stretch.count; ++k) {
                    stretch.oscillators[k]->phase = edges[v].phase;
                    stretch.oscillators[k]->increment = edges[v].increment;
                }
            }
            names[v] = edges[v].what;
        }
        for (int32_t frames : {256, 13, 300}) {
            sumBoth(plain, lanes, names, width, frames, std::to_string(frames) + " frames");
            if (HasFatalFailure()) return;
        }
    }
}

// Whole stretches (sum, then the envelope) in lanes against voice by voice, under
// envelopes whose level holds over some stretches, changes stage at or next to a
// stretch's edge, holds at 0, a tiny, an infinite or a NaN level, or is cut short by
// a fast release; some with infinite sound. Each case runs in a dozen voices whose
// hold (or fast release) is a frame longer than the one before, so that a stage ends
// on every frame near the edges of the stretches. Voices whose phases came apart, or
// with no wave sounding, keep the envelope's own pass. The outputs, what endStretch
// answers, the envelopes' states and the phases must match bit for bit.
TEST(OscillatorLanes, EnvelopesInLanesMatchVoiceByVoice) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float attackMs, decayMs, sustain, hold, releaseMs;
        float levels[4];
        int fastReleaseAt;    // the stretch before which the voice is cut short, -1 never
        int32_t fastRelease;  // in frames, plus the voice's number
        bool apart;           // the sine runs ahead of the other waves
    };
    const Case cases[] = {
        {"hold ending near the first edges", 0.0f, 0.0f, 0.7f, 252.0f, 1.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"ramps, then a hold ending near later edges", 1.0f, 5.0f, 0.5f, 505.0f, 3.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"decay to a sustain of 1 (no step)", 0.0f, 20.0f, 1.0f, 1000.0f, 2.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"sustain 0", 0.0f, 3.0f, 0.0f, 1000.0f, 2.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"tiny sustain", 0.0f, 0.0f, 0.0011f, 600.0f, 2.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"subnormal sustain", 0.0f, 0.0f, 1e-40f, 600.0f, 2.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"fast release in the hold", 0.0f, 0.0f, 0.8f, 1e9f, 10.0f, {0.4f, 0.2f, 0.3f, 0.1f}, 2, 250, false},
        {"fast release in the attack", 20.0f, 0.0f, 0.8f, 1e9f, 10.0f, {0.4f, 0.2f, 0.3f, 0.1f}, 2, 3, false},
        {"fast release of a silent voice", 30.0f, 0.0f, 0.8f, 1e9f, 10.0f, {0.4f, 0.2f, 0.3f, 0.1f}, 0, 254, false},
        {"infinite sound", 0.0f, 0.0f, 0.6f, 1e9f, 10.0f, {kInf, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"infinite sound, silent envelope", 30.0f, 0.0f, 0.6f, 1e9f, 10.0f, {kInf, 0.2f, 0.3f, 0.1f}, 0, 254, false},
        {"infinite sustain", 0.0f, 0.0f, kInf, 700.0f, 1.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"NaN sustain", 0.0f, 0.0f, kNaN, 700.0f, 1.0f, {kInf, 0.2f, 0.3f, 0.1f}, -1, 0, false},
        {"no wave sounds, infinite sustain", 0.0f, 0.0f, kInf, 1e9f, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}, -1, 0, false},
        {"phases apart", 0.0f, 0.0f, 0.6f, 1e9f, 10.0f, {0.4f, 0.2f, 0.3f, 0.1f}, -1, 0, true},
    };
    constexpr int kVariants = 12;
    const int count = static_cast<int>(std::size(cases)) * kVariants;
    const int32_t stretchFrames[] = {256, 1, 255, 2, 256, 3, 256, 13, 256, 256, 1, 256, 200, 256};
    for (int width : widths()) {
        std::vector<SynthVoice> voices[2] = {std::vector<SynthVoice>(count), std::vector<SynthVoice>(count)};
        for (auto& side : voices)
            for (int v = 0; v < count; ++v) {
                const Case& c = cases[v / kVariants];
                SynthVoice& voice = side[v];
                voice.setFrequency(110.0f * (1.0f + 0.05f * v));
                voice.setupEnvelope(c.attackMs, c.decayMs, c.sustain, c.hold + v % kVariants, c.releaseMs);
                voice.start();
                if (c.apart) {
                    voice.setLevels(1.0f, 0.0f, 0.0f, 0.0f);
                    float scratch[77];
                    voice.render(scratch, 77);
                }
                voice.setLevels(c.levels[0], c.levels[1], c.levels[2], c.levels[3]);
            }
        int scaledStretches = 0;
        for (int s = 0; s < static_cast<int>(std::size(stretchFrames)); ++s) {
            const int32_t frames = stretchFrames[s];
            std::vector<SynthVoice::Stretch> stretches[2] = {std::vector<SynthVoice::Stretch>(count),
                                                             std::vector<SynthVoice::Stretch>(count)};
            std::vector<float> out[2] = {std::vector<float>(count * frames), std::vector<float>(count * frames)};
            std::vector<int32_t> ends[2] = {std::vector<int32_t>(count), std::vector<int32_t>(count)};
            for (int side = 0; side < 2; ++side) {
                std::vector<SynthVoice::Stretch*> summed(count);
                std::vector<float*> to(count);
                for (int v = 0; v < count; ++v) {
                    const Case& c = cases[v / kVariants];
                    if (s == c.fastReleaseAt) voices[side][v].fastRelease(c.fastRelease + v % kVariants);
                    voices[side][v].beginStretch(stretches[side][v], frames);
                    summed[v] = &stretches[side][v];
                    to[v] = out[side].data() + v * frames;
                }
                OscillatorLanes::sum(side == 0 ? 1 : width, summed.data(), to.data(), count, frames);
                for (int v = 0; v < count; ++v) {
                    scaledStretches += stretches[side][v].scaled;
                    ends[side][v] = voices[side][v].endStretch(stretches[side][v], to[v], frames);
                }
            }
            for (int v = 0; v < count; ++v) {
                const SynthVoice &plain = voices[0][v], &lanes = voices[1][v];
                const std::string where = std::string(cases[v / kVariants].what) + " (voice " + std::to_string(v) +
                                          "), width " + std::to_string(width) + ", stretch " + std::to_string(s);
                ASSERT_EQ(std::memcmp(out[0].data() + v * frames, out[1].data() + v * frames, frames * sizeof(float)),
                          0)
                    << where;
                ASSERT_EQ(ends[0][v], ends[1][v]) << where;
                ASSERT_EQ(plain.getStage(), lanes.getStage()) << where;
                ASSERT_EQ(plain.getAge(), lanes.getAge()) << where;
                const float levels[2] = {plain.getLevel(), lanes.getLevel()};
                ASSERT_EQ(std::memcmp(&levels[0], &levels[1], sizeof(float)), 0) << where;
                for (int k = 0; k < stretches[0][v].count; ++k)
                    ASSERT_EQ(std::memcmp(&stretches[0][v].oscillators[k]->phase,
                                          &stretches[1][v].oscillators[k]->phase, sizeof(double)),
                              0)
                        << where << ", oscillator " << k;
            }
        }
        // The lanes did take the envelope over, so the comparison above saw that path.
        EXPECT_GT(scaledStretches, 0) << "width " << width;
    }
}

// Oscillators straight into the filters' lanes, as a channel runs a stretch: groups
// of voices that the filters take together go straight where every voice in them
// holds its envelope, runs with one phase and gets nothing added before its filter
// ("direct"); the others go by the rows. With AVX-512 a first group of sixteen (or
// of 9 to 15 where no more follow) qualifies; later sixteens fail and fall back to
// eight, one of which qualifies where no sixteen begins. Groups that do and do not qualify follow
// each other, one voice spoiling a group by a ramp, by phases apart, by no wave or by
// not being direct; partial last groups; cutoffs sweeping through tiles, jumping out
// of the dead band and holding still; stretches of 1 to 9 frames and longer ones.
// Against the same stretches voice by voice: sum, envelope, filter.
TEST(OscillatorLanes, SumsFilteredInLanesMatchVoiceByVoice) {
    // H holds, R ramps (a slow attack), A phases apart, O no wave, S not direct (as
    // under a sample).
    const std::string kinds = "HHHHHHHHHHHHHHHHRHHHHHHHHHSHHHAHHHHHHHHHOHHH";
    ASSERT_LE(kinds.size(), 64u);
    constexpr int32_t kFrames = 7000;
    const int32_t stretchFrames[] = {256, 1, 2, 3, 4, 5, 6, 7, 8, 9, 256, 17, 255, 256, 200, 64};
    for (int width : widths())
        for (int count : {3, 8, 13, 24, 44}) {
            std::vector<SynthVoice> voices[2] = {std::vector<SynthVoice>(count), std::vector<SynthVoice>(count)};
            std::vector<VoiceFilter> filters[2] = {std::vector<VoiceFilter>(count), std::vector<VoiceFilter>(count)};
            std::vector<std::vector<float>> cutoffs(count, std::vector<float>(kFrames));
            for (int v = 0; v < count; ++v) {
                for (int side = 0; side < 2; ++side) {
                    SynthVoice& voice = voices[side][v];
                    voice.setFrequency(110.0f * (1.0f + 0.07f * v));
                    voice.setupEnvelope(kinds[v] == 'R' ? 100.0f : 0.0f, 0.0f, 0.3f + 0.02f * v, 1e9f, 10.0f);
                    voice.start();
                    if (kinds[v] == 'A') {
                        voice.setLevels(1.0f, 0.0f, 0.0f, 0.0f);
                        float scratch[77];
                        voice.render(scratch, 77);
                    }
                    if (kinds[v] == 'O') voice.setLevels(0.0f, 0.0f, 0.0f, 0.0f);
                    else voice.setLevels(0.4f, 0.1f * (v % 4), 0.3f, 0.2f);
                    filters[side][v].setParameter(2, 0.07f * (v % 13));
                    filters[side][v].setParameter(3, v % 3 == 0 ? 0.0f : 0.4f);
                }
                for (int32_t n = 0; n < kFrames; ++n)
                    cutoffs[v][n] = v % 4 == 0   ? 0.2f + n * 1e-4f
                                    : v % 4 == 1 ? (n / 300 % 2 ? 0.6f : 0.3f)
                                    : v % 4 == 2 ? 0.5f
                                                 : 0.45f + 0.4f * std::sin(n * 0.002f);
            }
            std::vector<float> out[2] = {std::vector<float>(count * kFrames), std::vector<float>(count * kFrames)};
            int straight = 0;
            int32_t at = 0;
            for (int s = 0; at < kFrames; ++s) {
                const int32_t frames = std::min(stretchFrames[s % std::size(stretchFrames)], kFrames - at);
                for (int side = 0; side < 2; ++side) {
                    const int lanes = side == 0 ? 1 : width;
                    std::vector<SynthVoice::Stretch> stretches(count);
                    std::vector<SynthVoice::Stretch*> summed(count);
                    std::vector<VoiceFilter*> filtered(count);
                    std::vector<const float*> sweep(count);
                    std::vector<float*> in(count), to(count);
                    std::vector<std::vector<float>> rows(count, std::vector<float>(frames));
                    bool direct[64], done[64] = {};
                    for (int v = 0; v < count; ++v) {
                        voices[side][v].beginStretch(stretches[v], frames);
                        summed[v] = &stretches[v], filtered[v] = &filters[side][v];
                        sweep[v] = cutoffs[v].data() + at, in[v] = rows[v].data();
                        to[v] = out[side].data() + v * kFrames + at;
                        direct[v] = kinds[v] != 'S';
                    }
                    OscillatorLanes::sumFiltered(lanes, summed.data(), direct, filtered.data(), sweep.data(),
                                                 to.data(), count, frames, done);
                    int rest = 0;
                    for (int v = 0; v < count; ++v) {
                        straight += side == 1 && done[v];
                        if (done[v]) continue;
                        summed[rest] = summed[v], filtered[rest] = filtered[v];
                        sweep[rest] = sweep[v], in[rest] = in[v], to[rest] = to[v];
                        ++rest;
                    }
                    OscillatorLanes::sum(lanes, summed.data(), in.data(), rest, frames);
                    for (int v = 0; v < count; ++v) {
                        voices[side][v].endStretch(stretches[v], rows[v].data(), frames);
                        // Something added to the sum before the filter, as a sample is.
                        if (!direct[v])
                            for (float& x : rows[v]) x += 0.25f;
                    }
                    FilterLanes::process(lanes, filtered.data(), in.data(), sweep.data(), to.data(), rest, frames);
                }
                for (int v = 0; v < count; ++v) {
                    const std::string where = std::string(1, kinds[v]) + " (voice " + std::to_string(v) + " of " +
                                              std::to_string(count) + "), width " + std::to_string(width) +
                                              ", stretch " + std::to_string(s) + " of " + std::to_string(frames);
                    ASSERT_EQ(std::memcmp(out[0].data() + v * kFrames + at, out[1].data() + v * kFrames + at,
                                          frames * sizeof(float)),
                              0)
                        << where;
                    ASSERT_EQ(voices[0][v].getAge(), voices[1][v].getAge()) << where;
                    ASSERT_EQ(filters[0][v].getQuietOutputRun(), filters[1][v].getQuietOutputRun()) << where;
                }
                at += frames;
            }
            // Some groups did go straight, so the comparison above saw that path.
            EXPECT_GT(straight, 0) << "width " << width << ", " << count << " voices";
        }
}

}  // namespace
