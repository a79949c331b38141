// Sample files are untrusted: whatever is wrong with one, loading answers no
// data (the slot's status 999) and returns promptly.
#include "sound/SampleData.h"
#include "sound/WaveReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "WavFile.h"

namespace {

// The sound file that the tests below damage: 100 mono 16-bit samples, 200 bytes of data.
std::vector<uint8_t> goodFile() { return wavBytes(WavLayout{}, constant16(100, 1000)); }

TEST(SampleBadInput, RefusesMalformedFiles) {
    // One way to spoil a file. Layout and samples start out as in goodFile(), so a case states
    // only what differs.
    struct Case {
        const char* name;
        WavLayout layout;
        std::vector<uint8_t> data = constant16(100, 1000);
    };
    std::vector<Case> cases;
    // Each change gets a fresh Case, so no damage carries over into the next entry.
    auto add = [&](const char* name, auto change) {
        Case c{name, WavLayout{}};
        change(c);
        cases.push_back(c);
    };
    add("4 bits", [](Case& c) { c.layout.bits = 4; c.layout.blockAlign = 1; });
    add("no bits", [](Case& c) { c.layout.bits = 0; c.layout.blockAlign = 2; });
    add("no channels", [](Case& c) { c.layout.channels = 0; c.layout.blockAlign = 2; });
    add("65535 channels", [](Case& c) { c.layout.channels = 65535; c.layout.blockAlign = 2; });
    add("rate 0", [](Case& c) { c.layout.rate = 0; });
    add("rate 2^32 - 1", [](Case& c) { c.layout.rate = 0xFFFFFFFF; });
    add("alignment 0", [](Case& c) { c.layout.blockAlign = 0; });
    add("alignment 60000", [](Case& c) { c.layout.blockAlign = 60000; });
    // Four bytes is a 16-bit stereo frame, while the layout still says mono.
    add("alignment of stereo", [](Case& c) { c.layout.blockAlign = 4; });
    add("fmt of 14 bytes", [](Case& c) { c.layout.fmtBytes = 14; });
    // Only 200 bytes follow.
    add("data shorter than declared", [](Case& c) { c.layout.declaredDataBytes = 300; });
    add("data size 2^32 - 1", [](Case& c) { c.layout.declaredDataBytes = 0xFFFFFFFF; });
    // The true RIFF size is 236, 36 more than the data. So 1000 reaches beyond the end of the
    // file, and the 100 below ends the form in the middle of the samples.
    add("RIFF longer than the file", [](Case& c) { c.layout.declaredRiffBytes = 1000; });
    add("data past the RIFF form", [](Case& c) { c.layout.declaredRiffBytes = 100; });
    add("no data", [](Case& c) { c.data.clear(); });
    add("one frame", [](Case& c) { c.data = constant16(1, 1000); });

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SampleData::load(dir.write("bad.wav", wavBytes(c.layout, c.data)), ""), nullptr);
    }
    // The same table read from memory, as the fuzz target does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveReader reader;
        if (reader.openBytes(wavBytes(c.layout, c.data))) {
            const auto frames = reader.readAll();
            // The reader alone may accept a file that load() refuses, such as the one with a
            // single frame. A case passes if opening fails, reading gives nothing, or fewer than
            // two frames come back.
            EXPECT_TRUE(!frames || frames->left.size() < 2);
        }
    }
}

TEST(SampleBadInput, RefusesEveryTruncation) {
    const std::vector<uint8_t> file = goodFile();
    // Tries every proper prefix, from the empty file to the one lacking just its last byte.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        WaveReader reader;
        const std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
        EXPECT_FALSE(reader.openBytes(part)) << cut;
    }
}

TEST(SampleBadInput, RefusesOtherForms) {
    std::vector<uint8_t> file = goodFile();
    file[8] = 'A';  // "AAVE"
    // One reader serves both files, so openBytes is also called again after a refusal.
    WaveReader reader;
    EXPECT_FALSE(reader.openBytes(file));
    // Starts from an intact file again, so that the changed RIFF tag is the only damage.
    file = goodFile();
    file[0] = 'X';  // not a RIFF chunk
    EXPECT_FALSE(reader.openBytes(file));
}

TEST(SampleBadInput, RefusesPathsThatAreNotFiles) {
    TempDir dir;
    const std::string fifo = dir.path() + "/pipe.wav";
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever, and
    // /dev/zero never ends. That load() returns at all is part of the check.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notWav = dir.write("text.wav", {'h', 'e', 'l', 'l', 'o'});
    for (const std::string& path :
         {dir.path(), std::string("/dev/zero"), std::string("/dev/null"), fifo, notWav,
          dir.path() + "/missing.wav", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SampleData::load(path, dir.path()), nullptr);
    }
}

}  // namespace
