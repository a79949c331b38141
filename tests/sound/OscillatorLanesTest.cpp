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

TEST(OscillatorLanes, MatchVoiceByVoiceWithSharedAndSeparatePhases) {
    // Counts that fill groups, leave lanes empty and run a lone voice.
    for (int width : widths())
        for (int count : {1, 5, 9, 23}) {
            std::vector<SynthVoice> plain(count), lanes(count);
            for (int v = 0; v < count; ++v) {
                prepare(plain[v], setupOf(v), v);
                prepare(lanes[v], setupOf(v), v);
            }
            std::vector<SynthVoice::Stretch> stretches[2] = {std::vector<SynthVoice::Stretch>(count),
                                                             std::vector<SynthVoice::Stretch>(count)};
            std::vector<float> out[2] = {std::vector<float>(count * 256), std::vector<float>(count * 256)};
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
                std::vector<SynthVoice>* voices[2] = {&plain, &lanes};
                for (int side = 0; side < 2; ++side) {
                    std::vector<const SynthVoice::Stretch*> summed(count);
                    std::vector<float*> to(count);
                    for (int v = 0; v < count; ++v) {
                        (*voices[side])[v].beginStretch(stretches[side][v]);
                        summed[v] = &stretches[side][v];
                        to[v] = out[side].data() + v * 256;
                    }
                    OscillatorLanes::sum(side == 0 ? 1 : width, summed.data(), to.data(), count, frames);
                }
                for (int v = 0; v < count; ++v)
                    ASSERT_EQ(std::memcmp(out[0].data() + v * 256, out[1].data() + v * 256, frames * sizeof(float)), 0)
                        << setupOf(v).what << " (voice " << v << " of " << count << "), width "
                        << width << ", step " << step;
            }
        }
}

}  // namespace
