// Files opened for reading by their UTF-8 paths: regular files only, read at any
// offset, and what is wrong with a path told apart, on every system.
#include "platform/files/FileStatus.h"
#include "platform/files/InputFile.h"

#include <gtest/gtest.h>

#include "samples/WavFile.h"

namespace {

// Each byte is the digit of its own offset, so the text read back shows where a read began.
const std::vector<uint8_t> kTen = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The string starts at the full count and shrinks to what the file says it delivered. A short read
// thus shows as a shorter string, and a read of nothing as "".
std::string readAt(files::InputFile& file, uint64_t offset, size_t count) {
    std::string out(count, '\0');
    out.resize(file.readAt(offset, out.data(), count));
    return out;
}

TEST(InputFile, ReadsAtAnyOffsetUpToTheEnd) {
    TempDir dir;
    files::InputFile file;
    ASSERT_EQ(file.open(dir.write("ten", kTen)), files::OpenResult::opened);
    EXPECT_EQ(file.size(), 10u);
    // Eight bytes are asked for at offset 6 of ten; only four remain, and those four come back
    // rather than a failure.
    EXPECT_EQ(readAt(file, 6, 8), "6789");
    EXPECT_EQ(readAt(file, 0, 3), "012");
    EXPECT_EQ(readAt(file, 10, 1), "");
    // An offset cut to 32 bits would turn 2^40 into 0 and read "0" here.
    EXPECT_EQ(readAt(file, uint64_t{1} << 40, 1), "");
    // Reading at or past the end leaves no error behind.
    EXPECT_EQ(file.error(), "");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readAt(file, 0, 3), "");
}

TEST(InputFile, TellsWhatIsAtAPath) {
    TempDir dir;
    const std::string ten = dir.write("ten", kTen);
    const struct {
        const char* name;
        std::string path;
        files::OpenResult result;
        bool exists;
    } cases[] = {
        {"a file", ten, files::OpenResult::opened, true},
        {"a folder", dir.path(), files::OpenResult::notRegularFile, true},
        {"a missing file", dir.path() + "/none.wav", files::OpenResult::missing, false},
        {"a file in a missing folder", dir.path() + "/none/ten", files::OpenResult::missing, false},
        {"a file below a file", ten + "/ten", files::OpenResult::missing, false},
        {"no path", "", files::OpenResult::missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files::InputFile file;
        // Opening and existing are judged apart: a folder exists, yet it is refused as
        // notRegularFile.
        EXPECT_EQ(file.open(c.path), c.result);
        EXPECT_EQ(file.isOpen(), c.result == files::OpenResult::opened);
        EXPECT_EQ(files::exists(c.path), c.exists);
    }
}

// Sample folders are named in every language; the bytes are what is read.
TEST(InputFile, OpensPathsInAnyScript) {
    TempDir dir;
    // The names hold UTF-8 sequences of two, three and four bytes.
    for (const char* name : {"Klänge/Flöte ü.wav", "音色/サンプル.aif", "Ελληνικά/ήχος.wav", "emoji 🎹/x.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.write(name, kTen);
        files::InputFile file;
        ASSERT_EQ(file.open(path), files::OpenResult::opened);
        EXPECT_EQ(readAt(file, 0, 10), "0123456789");
        EXPECT_TRUE(files::exists(path));
    }
}

}  // namespace
