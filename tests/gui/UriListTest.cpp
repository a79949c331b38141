// Reading the dropped text/uri-list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/gui/linux/UriList.h"

using gui::firstFilePath;

namespace {

// Escapes decode byte by byte: %C3%A9 becomes the two UTF-8 bytes of one letter and %23 becomes
// '#', while a literal '+' stays a plus and is not read as a space.
TEST(UriList, FirstFileUriIsDecoded) {
    struct Case {
        const char* list;
        const char* path;
    };
    for (const Case& c : {
             Case{"file:///tmp/a.wav\r\n", "/tmp/a.wav"},
             Case{"file:///tmp/a.wav", "/tmp/a.wav"},
             Case{"FILE:///tmp/a.wav\n", "/tmp/a.wav"},
             Case{"file://localhost/tmp/a.wav\r\n", "/tmp/a.wav"},
             Case{"file://studio/tmp/a.wav\r\n", "/tmp/a.wav"},
             Case{"file:///dir%20with%20space/My%20Sample%20%C3%A9%231.wav", "/dir with space/My Sample \xc3\xa9#1.wav"},
             Case{"file:///a+b%2bc.wav", "/a+b+c.wav"},
             Case{"# comment\r\n\r\nhttp://x/y.wav\r\nfile:///first.wav\r\nfile:///second.wav\r\n", "/first.wav"},
         }) {
        const auto path = firstFilePath(c.list, "studio");
        // Must stop the test here, since the next line dereferences the result.
        ASSERT_TRUE(path) << c.list;
        EXPECT_EQ(*path, c.path) << c.list;
    }
}

TEST(UriList, NoUsableFileUriGivesNothing) {
    // Covers lists without a file URI, a foreign host, URIs without a path, cut-off or non-hex
    // escapes, and %00, which would end a C string early.
    for (const char* list : {"", "\r\n", "# only a comment\r\n", "https://example.org/a.wav\r\n", "/tmp/a.wav\n",
                             "file://elsewhere/tmp/a.wav", "file://", "file://localhost", "file:///a%2", "file:///a%",
                             "file:///a%zz.wav", "file:///a%00b.wav",
                             // The first file URI is broken: no later one is taken instead.
                             "file:///bad%g0\r\nfile:///good.wav\r\n"}) {
        EXPECT_FALSE(firstFilePath(list, "studio")) << list;
    }
}

TEST(UriList, OnlyReadableRegularFilesCount) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("gui-uri-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "a.wav";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is checked.
    std::ofstream(file) << "x";
    EXPECT_TRUE(gui::isReadableFile(file.string()));
    EXPECT_FALSE(gui::isReadableFile(folder.string()));
    EXPECT_FALSE(gui::isReadableFile((folder / "missing.wav").string()));
    EXPECT_FALSE(gui::isReadableFile(""));
    // Readable, but a device and not a regular file.
    EXPECT_FALSE(gui::isReadableFile("/dev/null"));
    std::filesystem::remove_all(folder);
}

}  // namespace
