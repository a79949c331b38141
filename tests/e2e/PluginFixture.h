// A fresh instance of the built plug-in per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/PluginLibraryTest.h"
#include "host/PluginInstance.h"

class PluginTest : public PluginLibraryTest {
protected:
    static constexpr int kNumParams = 563;
    // First indices of the composer, scale and rhythm blocks; each holds four instruments in turn.
    static constexpr int kComposerBase = 307;
    static constexpr int kScaleBase = 387;
    static constexpr int kRhythmBase = 435;

    void SetUp() override {
        plugin = host::PluginInstance::create(*library);
        ASSERT_NE(plugin, nullptr);
        // Construction reports its loaded values, so they are dropped here and tests count only
        // their own.
        plugin->clearAutomation();
    }

    std::unique_ptr<host::PluginInstance> plugin;
};
