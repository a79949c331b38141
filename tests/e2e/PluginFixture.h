// Loads the built plug-in once per test program and makes a fresh instance per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

class PluginTest : public ::testing::Test {
protected:
    static constexpr int kNumParams = 563;
    static constexpr int kComposerBase = 307;
    static constexpr int kScaleBase = 387;
    static constexpr int kRhythmBase = 435;

    static void SetUpTestSuite() {
        std::string error;
        library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH, &error).release();
        ASSERT_NE(library, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }

    void SetUp() override {
        plugin = host::PluginInstance::create(*library);
        ASSERT_NE(plugin, nullptr);
        plugin->clearAutomation();
    }

    static inline host::PluginLibrary* library = nullptr;
    std::unique_ptr<host::PluginInstance> plugin;
};
