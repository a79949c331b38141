#include "plugin/PluginDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Here the code is linked into the test program, so its folder is the program's.
TEST(PluginDirectory, IsTheFolderOfTheLoadedModule) {
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::string found = pluginDirectory();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(std::filesystem::canonical(found), self.parent_path());
}

}  // namespace
