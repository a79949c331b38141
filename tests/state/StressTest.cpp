// Hosts call the plug-in on several threads at once: one processes blocks with
// the transport playing while others change parameters, take and load chunks,
// load the program and compose. Run under ThreadSanitizer it must report no race;
// processing goes on with finite output, every chunk taken meanwhile loads back,
// and a known program loaded afterwards sounds at once. Whether the random
// settings meanwhile make any sound is left to chance: most of them are silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "StateRig.h"
#include "sound/SoundParameter.h"

using namespace stateRig;

namespace {

constexpr int32_t kBlock = 256;
constexpr int kBlocksPerBar = 88200 / kBlock;  // 4/4 at 120 quarter notes a minute, 44.1 kHz
constexpr int kRounds = 150;
// The hammering runs for a few seconds at most: sanitizer builds slow the lock down.
constexpr auto kLongest = std::chrono::seconds(5);

}  // namespace

TEST(Stress, ProcessingAlongsideProgramChunkAndEditorCalls) {
    host().onAutomate = nullptr;
    host().takeAutomated();
    Instrument instrument;
    InstrumentEffect& effect = *instrument.effect;
    effect.setParameter(1, 1.0f);  // MIDI trigger off: the transport drives the composer
    // Instrument 0 starts with sixteenths of a sustained sine.
    ParameterLayout layout{};
    effect.getParameterLayout(layout);
    for (const int pair : {soundParameter::kSine, soundParameter::kSustain})
        for (const int value : {0, 1}) effect.setParameter(layout.rangeBlock(0) + 2 * pair + value, 1.0f);
    const std::vector<uint8_t> known = instrument.chunk(true);

    std::vector<float> buffers(8 * kBlock);
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
    const auto sounds = [&] { return std::any_of(buffers.begin(), buffers.end(), [](float v) { return v != 0.0f; }); };
    const auto finite = [&] { return std::all_of(buffers.begin(), buffers.end(), [](float v) { return std::isfinite(v); }); };

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, soundingBlocks{0}, brokenBlocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            advanceTransport(kBlock);
            effect.processReplacing(nullptr, outputs, kBlock);
            ++blocks;
            if (sounds()) ++soundingBlocks;
            if (!finite()) ++brokenBlocks;
        }
    });
    std::thread automation([&] {
        std::mt19937 random(3);
        char text[64];
        while (!stop.load()) {
            const int index = static_cast<int>(random() % kNumParams);
            effect.setParameter(index, static_cast<float>(random() % 1000) / 999.0f);
            effect.getParameterDisplay(index, text);
            std::this_thread::yield();
        }
    });

    std::vector<std::pair<bool, std::vector<uint8_t>>> taken;
    std::mt19937 random(5);
    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    for (int round = 0; round < kRounds && (round < 12 || std::chrono::steady_clock::now() < deadline); ++round) {
        for (int i = 0; i < 20; ++i)
            effect.setParameter(static_cast<int>(random() % kNumParams), static_cast<float>(random() % 100) / 99.0f);
        const bool isPreset = round % 2 == 0;
        taken.emplace_back(isPreset, instrument.chunk(isPreset));
        if (round % 3 == 0) {
            EXPECT_EQ(instrument.load(taken[round / 2].second, taken[round / 2].first), 1);
        }
        if (round % 5 == 0) effect.setProgram(0);
        if (round % 7 == 0) effect.prefill();
        effect.recomposeBar(round % 4, round % 6);
        effect.setSamplePitch(round % 4, round % 4, 0.5f + (round % 3) * 0.25f);
    }
    stop = true;
    audio.join();
    automation.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(brokenBlocks.load(), 0) << "of " << blocks.load() << " blocks (" << soundingBlocks.load() << " sounding)";

    // Whatever the hammering left scheduled or looping, the known program plays within four bars.
    ASSERT_EQ(instrument.load(known, true), 1);
    int silent = 0;
    for (; silent < 4 * kBlocksPerBar; ++silent) {
        advanceTransport(kBlock);
        effect.processReplacing(nullptr, outputs, kBlock);
        ASSERT_TRUE(finite());
        if (sounds()) break;
    }
    EXPECT_LT(silent, 4 * kBlocksPerBar);

    Instrument fresh;
    for (const auto& [isPreset, bytes] : taken) {
        EXPECT_EQ(fresh.load(bytes, isPreset), 1);
    }
}
