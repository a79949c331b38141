// The byte source the decoders read through: plain files only, and a budget of
// bytes and reads that no file can talk it out of.
#include "platform/audio/ReadSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ReadSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "readsource-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "-" + std::to_string(::getpid());  // other checkouts may run the same tests at once
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
};

TEST_F(ReadSourceTest, ReadsAndSeeksInsideTheFileOnly) {
    const std::string path = folder + "/ten";
    std::ofstream(path, std::ios::binary) << "0123456789";
    audio::ReadSource source;
    ASSERT_TRUE(source.openFile(path));
    EXPECT_EQ(source.length(), 10u);
    char text[8] = {};
    EXPECT_EQ(source.seek(-4, SEEK_END), 6);
    EXPECT_EQ(source.read(text, sizeof text), 4u);
    EXPECT_EQ(std::string(text, 4), "6789");
    EXPECT_EQ(source.read(text, 1), 0u);
    EXPECT_EQ(source.seek(-3, SEEK_CUR), 7);
    EXPECT_EQ(source.seek(11, SEEK_SET), -1);
    EXPECT_EQ(source.seek(-1, SEEK_SET), -1);
    EXPECT_EQ(source.seek(INT64_MIN, SEEK_CUR), -1);
    EXPECT_EQ(source.seek(INT64_MAX, SEEK_END), -1);
    EXPECT_EQ(source.tell(), 7u);

    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& refused : {folder, fifo, std::string("/dev/zero"), folder + "/missing", std::string()})
        EXPECT_FALSE(source.openFile(refused)) << refused;
}

// A file far larger than the budget (sparse, so it costs no disk) gives up only
// the budget's bytes; tiny reads run out at the budget's count.
TEST_F(ReadSourceTest, ServesNoMoreThanItsBudget) {
    const std::string path = folder + "/huge";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(audio::ReadSource::kMaxReadBytes + (uint64_t{64} << 20))), 0);
    ::close(fd);
    audio::ReadSource file;
    ASSERT_TRUE(file.openFile(path));
    std::vector<uint8_t> piece(size_t{4} << 20);
    uint64_t total = 0;
    for (size_t got; (got = file.read(piece.data(), piece.size())) > 0;) total += got;
    EXPECT_EQ(total, audio::ReadSource::kMaxReadBytes);

    std::vector<uint8_t> bytes(audio::ReadSource::kMaxReads + 10);
    audio::ReadSource memory;
    memory.openBytes(bytes);
    uint64_t reads = 0;
    for (uint8_t b; memory.read(&b, 1) == 1;) ++reads;
    EXPECT_EQ(reads, audio::ReadSource::kMaxReads);
}

}  // namespace
