// The app's engine with the built plug-in and the ensemble preset, seeded, at
// 48 kHz with 64-frame blocks, driven by the test in place of a sound card.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tools/brunavel-play/PlayEngine.h"

class PlayFixture : public ::testing::Test {
protected:
    static constexpr double kRate = 48000.0;
    static constexpr uint32_t kBlock = 64;
    static constexpr int kChannels = 10;

    void SetUp() override { freshEngine(); }

    // A new instance of the plug-in, as at the start of a test.
    void freshEngine() {
        engine.reset();
        engine.emplace(120.0, 4);
        std::string error;
        ASSERT_TRUE(engine->load(BRUNAVEL_PLUGIN_PATH, error)) << error;
        // Before the preset, whose loading composes.
        engine->setSeed(11);
        ASSERT_TRUE(engine->loadPreset(std::string(BRUNAVEL_BINARY_DIR) + "/presets/ensemble.fxp", error)) << error;
        engine->prepare(kRate, kBlock);
        for (int c = 0; c < kChannels; ++c) planes[size_t(c)] = channels[size_t(c)].data();
    }

    void processBlocks(size_t blocks, uint32_t frames = kBlock) {
        for (size_t b = 0; b < blocks; ++b) engine->process(planes.data(), kChannels, frames);
    }

    std::optional<PlayEngine> engine;
    std::vector<std::vector<float>> channels = std::vector<std::vector<float>>(kChannels, std::vector<float>(4096));
    std::vector<float*> planes = std::vector<float*>(kChannels);
};
