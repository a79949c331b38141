// What only Linux has at a path: a FIFO (opening it must not wait for a writer)
// and devices, none of them a file to read samples from.
#include "platform/files/InputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "samples/WavFile.h"

namespace {

TEST(InputFile, RefusesFifosAndDevicesWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        files::InputFile file;
        EXPECT_EQ(file.open(path), files::OpenResult::notRegularFile);
        EXPECT_FALSE(file.isOpen());
    }
}

}  // namespace
