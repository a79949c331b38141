/*
 * Checks how a sample is found when its stored path does not exist on this machine. The first test
 * compares the strings fallbackSamplePath builds from the stored base name and a directory. The
 * others write real WAV files into a TempDir and go through SampleData::load, which turns to the
 * sound folder only when nothing exists at the stored path.
 */
#include "sound/SamplePath.h"

#include <gtest/gtest.h>

#include "WavFile.h"
#include "sound/SampleData.h"

namespace {

TEST(SamplePath, LooksForTheBaseNameInSound) {
    // Both kinds of slash end a folder name, and slashes at the directory's end are dropped, so
    // "/opt/vst//" gives "/opt/vst/sound/". An empty answer means there is nowhere to look: no
    // base name, no directory, or a directory that is a lone slash.
    const struct {
        const char* stored;
        const char* directory;
        const char* fallback;
    } cases[] = {
        {"C:\\Samples\\kick.wav", "/opt/vst/", "/opt/vst/sound/kick.wav"},
        {"C:\\Samples\\kick.wav", "/opt/vst", "/opt/vst/sound/kick.wav"},
        {"/home/ann/loops/snare 2.wav", "/opt/vst//", "/opt/vst/sound/snare 2.wav"},
        {"D:/mixed\\dir/hat.wav", "C:\\plugins\\", "C:\\plugins/sound/hat.wav"},
        {"kick.wav", "/opt/vst", "/opt/vst/sound/kick.wav"},
        {"C:\\Samples\\", "/opt/vst", ""},
        {"", "/opt/vst", ""},
        {"kick.wav", "", ""},
        {"kick.wav", "/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fallbackSamplePath(c.stored, c.directory), c.fallback)
            << c.stored << " in " << c.directory;
}

TEST(SamplePath, LoadsAMissingFileFromSound) {
    TempDir dir;
    dir.write("sound/kick.wav", wavBytes(WavLayout{}, constant16(100, 1000)));
    const std::string broken = dir.write("elsewhere/kick.wav", {'n', 'o'});

    EXPECT_NE(SampleData::load("C:\\Samples\\kick.wav", dir.path()), nullptr);
    EXPECT_NE(SampleData::load("/no/such/folder/kick.wav", dir.path() + "/"), nullptr);
    // A file that exists but cannot be read is not replaced by another one.
    EXPECT_EQ(SampleData::load(broken, dir.path()), nullptr);
    EXPECT_EQ(SampleData::load("C:\\Samples\\snare.wav", dir.path()), nullptr);
    // An empty directory turns the fallback off, although sound/kick.wav is there.
    EXPECT_EQ(SampleData::load("C:\\Samples\\kick.wav", ""), nullptr);
}

// Sample folders are named in every language: the path's bytes are UTF-8 wherever we run.
TEST(SamplePath, LoadsFilesWhoseFoldersAreNamedInAnyScript) {
    TempDir dir;
    for (const char* name : {"Klänge/Flöte.wav", "音色/サンプル.wav", "emoji 🎹/kick.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(SampleData::load(dir.write(name, wavBytes(WavLayout{}, constant16(100, 1000))), ""), nullptr);
    }
    dir.write("sound/Grüße.wav", wavBytes(WavLayout{}, constant16(100, 1000)));
    EXPECT_NE(SampleData::load("C:\\Samples\\Grüße.wav", dir.path()), nullptr);
}

}  // namespace
