// Hosts call the plug-in on several threads at once: one processes blocks with
// the transport playing while others change parameters, take and load chunks,
// load the program and compose. Run under ThreadSanitizer it must report no race;
// every chunk taken meanwhile must load back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "StateRig.h"

using namespace stateRig;

namespace {

constexpr int32_t kBlock = 256;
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

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, soundingBlocks{0};
    std::thread audio([&] {
        std::vector<float> buffers(8 * kBlock);
        float* outputs[8];
        for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
        while (!stop.load()) {
            advanceTransport(kBlock);
            effect.processReplacing(nullptr, outputs, kBlock);
            ++blocks;
            if (std::any_of(buffers.begin(), buffers.end(), [](float v) { return v != 0.0f; })) ++soundingBlocks;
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
    EXPECT_GT(soundingBlocks.load(), 0) << "of " << blocks.load() << " blocks";

    Instrument fresh;
    for (const auto& [isPreset, bytes] : taken) {
        EXPECT_EQ(fresh.load(bytes, isPreset), 1);
    }
}
