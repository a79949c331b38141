// play.conf: what is remembered, what is ignored, and a broken file.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tools/brunavel-play/PlaySettings.h"

namespace {

class Settings : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so load finds the whole text.
    // Opening truncates, so a case sees nothing of the one before.
    void write(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override { std::remove(path.c_str()); }

    // The process id keeps test processes running side by side out of each other's file.
    std::string path = std::string(BRUNAVEL_BINARY_DIR) + "/test-tmp/play-" + std::to_string(getpid()) + ".conf";
};

TEST_F(Settings, RemembersPresetTempoAndDevice) {
    PlayOptions kept;
    kept.preset = "/music/dawn.fxp";
    // 93.5 is exact in binary, so the equality check below needs no tolerance after the trip
    // through text.
    kept.tempo = 93.5;
    kept.audio = "alsa";
    kept.device = "hw:1";
    std::string error;
    ASSERT_TRUE(playSettings::save(path, kept, error)) << error;
    PlayOptions read;
    ASSERT_TRUE(playSettings::load(path, read, error)) << error;
    EXPECT_EQ(read.preset, kept.preset);
    EXPECT_EQ(read.tempo, kept.tempo);
    EXPECT_EQ(read.audio, kept.audio);
    EXPECT_EQ(read.device, kept.device);
}

TEST_F(Settings, MissingFileAndUnknownKeysAreNoError) {
    PlayOptions options;
    std::string error;
    EXPECT_TRUE(playSettings::load(path + ".none", options, error));
    // A comment, an unknown key, blanks around key and value and an empty line: none of them may
    // keep the tempo from being read.
    write("# from a newer version\nwindow-size = 900x600\n  tempo=140  \n\n");
    EXPECT_TRUE(playSettings::load(path, options, error)) << error;
    EXPECT_EQ(options.tempo, 140.0);
}

TEST_F(Settings, BrokenFileLeavesTheDefaults) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"tempo = 100\nthis line has no equals sign\n", "line 2: not a `key = value` line"},
        {"tempo = 100\naudio = oss\n", "line 2: --audio: oss is not jack, alsa or pulse"},
        {"= 5\n", "line 1: not a `key = value` line"},
        {"tempo = lots\n", "line 1: --tempo: lots is not a number"},
    };
    for (const auto& c : cases) {
        write(c.text);
        PlayOptions options;
        std::string error;
        EXPECT_FALSE(playSettings::load(path, options, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("using the defaults"), std::string::npos) << error;
        EXPECT_EQ(options.tempo, PlayOptions().tempo) << c.text;
        EXPECT_EQ(options.audio, "") << c.text;
    }
}

}  // namespace
