// The fuzzing seeds that make-phrases writes start from the real format: every
// phrase state is one the composer takes, and saves back byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ComposerRig.h"

namespace fs = std::filesystem;

TEST(FuzzSeeds, PhraseStatesWrittenByThePlugInAreTaken) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "fuzz-seeds-" + std::to_string(getpid());
    fs::remove_all(folder);
    const std::string command = std::string("'") + BRUNAVEL_BINARY_DIR + "/tools/make-phrases' '" +
                                BRUNAVEL_BINARY_DIR + "' '" + folder + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(folder + "/phrase")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> state((std::istreambuf_iterator<char>(in)), {});
        // A fresh rig for each state, so nothing loaded from one file can carry over to the next.
        rig::ComposerRig rig;
        rig.composer->loadPhraseState(state.data(), state.size());
        const uint8_t* saved = rig.composer->phraseState();
        ASSERT_NE(saved, nullptr) << entry.path();
        // A saved state opens with its total length as a 32-bit number, and that length counts
        // these four bytes too, which is why the comparison starts at `saved` itself.
        uint32_t length = 0;
        std::memcpy(&length, saved, 4);
        ASSERT_EQ(std::vector<uint8_t>(saved, saved + length), state) << entry.path();
        ++taken;
    }
    // The exact count keeps the test from passing on an empty folder, where the loop would check
    // nothing.
    EXPECT_EQ(taken, 12);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/state"), {}), 24);
    fs::remove_all(folder);
}
