// Loads the built plug-in once per test program, as a host loads it once per session.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/PluginLibrary.h"

class PluginLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH, &error).release();
        ASSERT_NE(library, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }

    static inline host::PluginLibrary* library = nullptr;
};
