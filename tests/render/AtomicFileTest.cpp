// Outputs replace only what they name: a regular file, or a name not taken yet. A
// link is followed, a device is written to in place, and other special files are
// refused; nothing else is ever replaced.
#include "host/AtomicFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, holding one subdirectory for link targets.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart.
        folder = ::testing::TempDir() + "atomic-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an aborted run with the same name may have left.
        fs::remove_all(folder);
        fs::create_directories(folder + "/elsewhere");
    }
    void TearDown() override { fs::remove_all(folder); }

    bool save(const std::string& path, std::string& error) const {
        return host::AtomicFile::save(path, "new", 3, error);
    }
    static std::string contents(const std::string& path) {
        std::string text;
        // With NUL as the delimiter, getline reads across newlines and returns the whole of a text
        // file.
        std::getline(std::ifstream(path), text, '\0');
        return text;
    }

    std::string folder;
};

}  // namespace

TEST_F(AtomicFileTest, ADeviceIsWrittenToAndStaysADevice) {
    std::string error;
    ASSERT_TRUE(save("/dev/null", error)) << error;
    struct stat info {};
    // Checked after saving: replacing the path by a renamed temporary file would have turned it
    // into a regular file.
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(AtomicFileTest, AFifoIsRefusedAndLeftAlone) {
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(save(fifo, error));
    EXPECT_EQ(error, "is not a regular file (a FIFO, socket or block device); name a file");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The two entries are the subdirectory and the FIFO itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2) << "no temporary file is left";
}

TEST_F(AtomicFileTest, ALinkIsFollowedToItsTargetAndStaysALink) {
    // Relative targets are resolved from the folder that contains the link, not from the working
    // directory.
    const struct {
        const char* what;
        std::string target;  // as stored in the link
        bool targetExists;
    } cases[] = {
        {"absolute, existing", folder + "/elsewhere/out.wav", true},
        {"relative, existing", "elsewhere/out.wav", true},
        {"dangling", "elsewhere/new.wav", false},
        {"to a link", "second", true},
    };
    for (const auto& c : cases) {
        // Rebuilt for each case, because the previous one already wrote "new" into the target and
        // would hide a failed save.
        fs::remove_all(folder);
        fs::create_directories(folder + "/elsewhere");
        std::ofstream(folder + "/elsewhere/out.wav") << "old";
        fs::create_symlink("elsewhere/out.wav", folder + "/second");
        const std::string link = folder + "/link";
        fs::create_symlink(c.target, link);
        std::string error;
        ASSERT_TRUE(save(link, error)) << c.what << ": " << error;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(contents(link), "new") << c.what;
        const std::string target = c.targetExists ? "out.wav" : "new.wav";
        // Reading the target by its own path proves that the data went there and not into a file
        // put in place of the link.
        EXPECT_EQ(contents(folder + "/elsewhere/" + target), "new") << c.what;
        // In the last case this link is the middle of a chain, so it must be followed too and not
        // overwritten.
        EXPECT_TRUE(fs::is_symlink(folder + "/second")) << c.what;
    }
}
