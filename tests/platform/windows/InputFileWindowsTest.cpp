// What only Windows has at a path: device names, pipes, network shares that are
// gone, and sample paths stored by an older build in the ANSI code page.
#include "platform/files/FileStatus.h"
#include "platform/files/InputFile.h"

#include <gtest/gtest.h>

#include "samples/WavFile.h"

namespace {

TEST(InputFile, RefusesDevicesAndMissesPipesAndSharesThatAreGone) {
    const struct {
        const char* path;
        files::OpenResult result;
    } cases[] = {
        {"NUL", files::OpenResult::notRegularFile},
        {"\\\\.\\NUL", files::OpenResult::notRegularFile},
        {"\\\\.\\pipe\\brunavel-no-such-pipe", files::OpenResult::missing},
        {"\\\\no-such-host.invalid\\samples\\kick.wav", files::OpenResult::missing},
        {"Q:\\no\\such\\drive.wav", files::OpenResult::missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        files::InputFile file;
        EXPECT_EQ(file.open(c.path), c.result);
        EXPECT_FALSE(file.isOpen());
    }
}

// Bytes that are not UTF-8 were written in the ANSI code page: this test runs in
// a Western one (1252, Wine's for English), where byte E9 is "é".
TEST(InputFile, ReadsPathsStoredInTheAnsiCodePage) {
    TempDir dir;
    dir.write("café.wav", {'1', '2'});
    const std::string stored = dir.path() + "\\caf\xE9.wav";
    files::InputFile file;
    ASSERT_EQ(file.open(stored), files::OpenResult::opened);
    EXPECT_EQ(file.size(), 2u);
    EXPECT_TRUE(files::exists(stored));
}

}  // namespace
