// Oscillator sums in lanes against the same voices summed one by one: voices whose
// sounding oscillators share one phase (the usual case) side by side with voices
// whose phases came apart, in groups that leave lanes empty, over stretches that end
// inside a tile; outputs and the phases they leave behind must match bit for bit.
#include "sound/OscillatorLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/FilterLanes.h"
#include "sound/SynthVoice.h"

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
    for (int width : {4, 8})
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

}  // namespace
