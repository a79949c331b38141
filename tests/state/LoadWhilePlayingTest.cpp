// A program or bank loaded while the transport plays starts composing from the
// loaded settings at once, whatever the settings before it had scheduled: bar
// weights near zero put the next note hundreds of bars away, and the load must
// not leave the instrument waiting for it.
#include <gtest/gtest.h>

#include <algorithm>

#include "StateRig.h"
#include "sound/SoundParameter.h"

using namespace stateRig;

namespace {

constexpr int32_t kBlock = 256;
constexpr int kBlocksPerBar = 88200 / kBlock;  // 4/4 at 120 quarter notes a minute, 44.1 kHz

class LoadWhilePlaying : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        host().onAutomate = nullptr;
        host().takeAutomated();
        float* outputs[8];
        for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
        std::copy(std::begin(outputs), std::end(outputs), this->outputs);
    }

    // Plays one block; answers whether any output is not silent.
    bool play(InstrumentEffect& effect) {
        advanceTransport(kBlock);
        effect.processReplacing(nullptr, outputs, kBlock);
        return std::any_of(buffers.begin(), buffers.end(), [](float v) { return v != 0.0f; });
    }

    std::vector<float> buffers = std::vector<float>(8 * kBlock);
    float* outputs[8];
};

}  // namespace

TEST_P(LoadWhilePlaying, SoundsWithinTwoBarsOfTheLoad) {
    const bool isPreset = GetParam();
    Instrument instrument;
    InstrumentEffect& effect = *instrument.effect;
    ParameterLayout layout{};
    effect.getParameterLayout(layout);
    // Instrument 0 plays sixteenths of a sustained sine (both values of each pair at 1).
    for (const int pair : {soundParameter::kSine, soundParameter::kSustain})
        for (const int value : {0, 1}) effect.setParameter(layout.rangeBlock(0) + 2 * pair + value, 1.0f);
    const std::vector<uint8_t> known = instrument.chunk(isPreset);

    // Then silent notes, every duration equally likely and a chance of 0.002 per
    // slot to end a rest: the next note is soon due hundreds of bars ahead.
    effect.setParameter(layout.rangeBlock(0) + 2 * soundParameter::kSine + 1, 0.0f);
    effect.setParameter(layout.rangeBlock(0) + 2 * soundParameter::kSine, 0.0f);
    const int rhythm = layout.rhythmBlock(0);
    effect.setParameter(rhythm + 12, 0.0f);
    effect.setParameter(rhythm + layout.rhythmSteps, 0.001f);
    for (int b = 0; b < 8 * kBlocksPerBar; ++b) ASSERT_FALSE(play(effect)) << "block " << b;

    ASSERT_EQ(instrument.load(known, isPreset), 1);
    int silent = 0;
    while (silent < 2 * kBlocksPerBar && !play(effect)) ++silent;
    EXPECT_LT(silent, 2 * kBlocksPerBar);
}

INSTANTIATE_TEST_SUITE_P(ProgramAndBank, LoadWhilePlaying, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ProgramChunk" : "BankChunk"; });
