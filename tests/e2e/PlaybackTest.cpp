/*
 * Renders audio through the built plug-in and checks the samples and the record of played notes.
 * makeAudible gives an instance a fixed seed and a sounding instrument; play then drives it block
 * by block with an advancing host transport and returns what was written. Settings therefore come
 * first, rendering second, and measuring or fetching notes last. The final test has its own loop
 * because it changes block size and sample rate while the song position runs on.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "PluginFixture.h"
#include "plugin/PlayedNoteLog.h"

namespace {

// Forty such blocks give 20480 frames, or 163840 samples over eight outputs.
constexpr int kBlock = 512;

// A sounding instrument 0: a sine with short attack and release, notes on every
// sixteenth, fixed seed.
void makeAudible(host::PluginInstance& plugin, uint32_t seed) {
    plugin.vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), seed);
    plugin.setParameter(3 + 0, 0.8f);   // sin low (pulls its high value up)
    // Low and high ends of attack get the same value, as do those of release below, so neither
    // range has any width.
    plugin.setParameter(3 + 8, 0.01f);  // attack low
    plugin.setParameter(3 + 9, 0.01f);
    plugin.setParameter(3 + 12, 0.8f);  // sustain
    plugin.setParameter(3 + 14, 0.05f); // release
    plugin.setParameter(3 + 15, 0.05f);
    // Index 451 is bar 0 of instrument 0, which the plug-in copies to the instrument's other bars,
    // so one write is enough.
    plugin.setParameter(435 + 16, 0.5f);  // every slot starts a note
}

// Renders blocks with the host transport advancing; answers all eight outputs.
std::vector<float> play(host::PluginInstance& plugin, int blocks, bool replacing, float garbage, bool playing = true) {
    std::vector<float> all;
    // This is the instance's own time record, so a second call would continue from the position
    // the first one reached.
    vst::VstTimeInfo& time = plugin.timeInfo();
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    for (int b = 0; b < blocks; ++b) {
        time.flags = (playing ? vst::kVstTransportPlaying : 0) | (b == 0 ? vst::kVstTransportChanged : 0) |
                     vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid;
        std::vector<float> buffer(8 * kBlock, garbage);
        float* outputs[8];
        for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * kBlock;
        if (replacing)
            plugin.processReplacing(nullptr, outputs, kBlock);
        else
            plugin.process(nullptr, outputs, kBlock);
        all.insert(all.end(), buffer.begin(), buffer.end());
        time.samplePos += kBlock;
        // Seconds times beats per second: at 120 BPM, half a second is one quarter note. The
        // position moves after rendering, so each block sees its own start.
        time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
    }
    return all;
}

// Summing in double keeps even the smallest float's square above zero, so a result of exactly 0
// means every sample was zero.
double energy(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return sum;
}

}  // namespace

using Playback = PluginTest;

TEST_F(Playback, ProcessAndProcessReplacingGiveTheSameSamples) {
    auto other = host::PluginInstance::create(*library);
    ASSERT_NE(other, nullptr);
    makeAudible(*plugin, 7);
    makeAudible(*other, 7);
    const auto replaced = play(*plugin, 40, true, 0.0f);
    const auto processed = play(*other, 40, false, 0.75f);
    // Without this check two silent renderings would compare equal and prove nothing.
    EXPECT_GT(energy(replaced), 1.0);
    EXPECT_EQ(replaced, processed);
}

// Only the playing flag differs from an audible run; tempo, metre and an advancing position are
// still supplied.
TEST_F(Playback, StoppedTransportStartsNothingNew) {
    makeAudible(*plugin, 3);
    const auto stopped = play(*plugin, 40, true, 0.0f, false);
    EXPECT_EQ(energy(stopped), 0.0);
}

TEST_F(Playback, ReportsThePlayedNotesThroughTheVendorCall) {
    makeAudible(*plugin, 11);
    play(*plugin, 40, true, 0.0f);
    std::vector<PlayedNote> notes(1000);
    const auto taken = plugin->vendorSpecific(PlayedNoteLog::kTakeCall, static_cast<vst::VstIntPtr>(notes.size()),
                                              notes.data());
    // The return value is the number of entries written, and the loop reads no further than that.
    ASSERT_GT(taken, 0);
    for (int k = 0; k < taken; ++k) {
        EXPECT_EQ(notes[k].instrument, 0);
        EXPECT_GE(notes[k].noteIndex, 0);
        EXPECT_LT(notes[k].noteIndex, 96);
        if (k > 0) {
            EXPECT_GE(notes[k].startSample, notes[k - 1].startSample);
        }
    }
    // A null buffer is answered with 0, even though the count asks for ten notes.
    EXPECT_EQ(plugin->vendorSpecific(PlayedNoteLog::kTakeCall, 10, nullptr), 0);
}

// Never resumed, every parameter first set to NaN or an infinity, blocks of one frame
// and of 8192, and the rate changed between blocks: the outputs stay finite and sound.
TEST_F(Playback, OddBlocksRateChangesAndBadValuesStayFinite) {
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Cycling through three values gives neighbouring parameters different bad values, so linked
    // pairs are exercised with mixed input as well.
    for (int32_t index = 0; index < plugin->effect()->numParams; ++index) plugin->setParameter(index, bad[index % 3]);
    makeAudible(*plugin, 5);
    const struct {
        int32_t block;
        int count;
        double rate;
    } steps[] = {{1, 3000, 44100.0}, {8192, 2, 44100.0}, {8192, 2, 96000.0}, {1, 3000, 96000.0},
                 {37, 100, 8000.0}, {8192, 2, 48000.0}};
    vst::VstTimeInfo& time = plugin->timeInfo();
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    std::vector<float> buffer(8 * 8192);
    float* outputs[8];
    double sound = 0.0;
    for (const auto& step : steps) {
        plugin->setSampleRate(static_cast<float>(step.rate));
        time.sampleRate = step.rate;
        for (int b = 0; b < step.count; ++b) {
            time.flags = vst::kVstTransportPlaying | (time.samplePos == 0 ? vst::kVstTransportChanged : 0) |
                         vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid;
            // The buffer fits the largest block; smaller ones pack their channels at the front.
            // With 37 frames output 7 starts at 259, and the first 8 * 37 samples are exactly
            // those just rendered.
            for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * step.block;
            plugin->processReplacing(nullptr, outputs, step.block);
            for (int32_t n = 0; n < 8 * step.block; ++n) {
                ASSERT_TRUE(std::isfinite(buffer[n])) << "block of " << step.block << " at " << step.rate << " Hz";
                sound += static_cast<double>(buffer[n]) * buffer[n];
            }
            time.samplePos += step.block;
            // Dividing by the new rate makes the beat position jump back: 19384 samples at 44100
            // Hz are about 0.88 quarters, but one 8192-frame block later at 96000 Hz it is about
            // 0.57. No changed flag announces this.
            time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
        }
    }
    EXPECT_GT(sound, 1.0);
}
