/*
 * Presets are built in memory, serialized, and parsed back under the plug-in's own id. The round
 * trip pins the byte layout of both kinds, and the later tests patch or cut bytes at offsets of
 * that layout to reach one check of the parser at a time. A refused parse has to give a reason and
 * leave the caller's preset alone. The last test takes the same data through save and load on
 * disk.
 */
#include "host/PresetFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "host/ByteCursor.h"

using host::PresetFile;

namespace {

// Leaves the kind at its default, a program. Tests that patch fixed offsets rely on this: the name
// at 28 and the chunk size at 56 hold for a program only.
PresetFile program(std::vector<uint8_t> chunk) {
    PresetFile p;
    p.name = "Ambient Pads";
    p.parameterCount = 563;
    p.chunk = std::move(chunk);
    return p;
}

bool parse(const std::vector<uint8_t>& bytes, PresetFile& out, std::string& error) {
    return PresetFile::parse(bytes.data(), bytes.size(), host::kBrunavelId, out, error);
}

}  // namespace

TEST(PresetFile, ProgramAndBankRoundTrip) {
    const std::vector<uint8_t> chunk = {1, 2, 3, 4, 5, 250};
    for (const auto kind : {PresetFile::Kind::Program, PresetFile::Kind::Bank}) {
        PresetFile written = program(chunk);
        written.kind = kind;
        const std::vector<uint8_t> bytes = written.serialize();
        // The whole layout up to the chunk, as the host reads it: big-endian words.
        const bool isProgram = kind == PresetFile::Kind::Program;
        // A program has 28 bytes of header words, 28 of name and 4 of chunk size, so 60. A bank's
        // header is padded to 156 bytes, and the chunk size brings it to 160.
        const size_t chunkAt = isProgram ? 60 : 160;
        ASSERT_EQ(bytes.size(), chunkAt + chunk.size());
        // The size word leaves out itself and the magic before it: a program with this 6-byte
        // chunk has 66 bytes and declares 58, a bank has 166 and declares 158. Both fit in the one
        // low byte written here.
        std::vector<uint8_t> head = {'C', 'c', 'n', 'K', 0, 0, 0, uint8_t(bytes.size() - 8)};
        head.insert(head.end(), {'F', uint8_t(isProgram ? 'P' : 'B'), 'C', 'h', 0, 0, 0, uint8_t(isProgram ? 1 : 2)});
        head.insert(head.end(), {'K', 'T', 'Z', '1', 0, 0, 0, 1});  // id, plug-in version
        if (isProgram) {
            head.insert(head.end(), {0, 0, 0x02, 0x33});  // 563 parameters
            const std::string name = "Ambient Pads";
            head.insert(head.end(), name.begin(), name.end());
            // The 12 characters of the name are followed by zeros up to the end of its 28-byte
            // field.
            head.resize(56, 0);
        } else {
            head.insert(head.end(), {0, 0, 0, 1, 0, 0, 0, 0});  // one program, the current one is 0
            head.resize(156, 0);
        }
        head.insert(head.end(), {0, 0, 0, uint8_t(chunk.size())});
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + chunkAt), head);

        PresetFile read;
        std::string error;
        ASSERT_TRUE(parse(bytes, read, error)) << error;
        EXPECT_EQ(read.kind, kind);
        EXPECT_EQ(read.chunk, chunk);
        EXPECT_EQ(read.pluginVersion, host::kBrunavelVersion);
        // The bank layout above holds neither a name nor a parameter count, so only a program can
        // bring them back.
        if (kind == PresetFile::Kind::Program) {
            EXPECT_EQ(read.name, "Ambient Pads");
            EXPECT_EQ(read.parameterCount, 563);
        }
    }
}

TEST(PresetFile, NameFillingAllBytesIsReadWithoutTerminator) {
    std::vector<uint8_t> bytes = program({9}).serialize();
    // Fills bytes 28 to 55, the whole name field, leaving no zero in it. The reader has to stop
    // after 28 characters instead of running on into the chunk size at 56.
    std::memset(bytes.data() + 28, 'x', 28);
    PresetFile read;
    std::string error;
    ASSERT_TRUE(parse(bytes, read, error)) << error;
    EXPECT_EQ(read.name, std::string(28, 'x'));
    EXPECT_EQ(read.chunk, std::vector<uint8_t>{9});
}

TEST(PresetFile, BytesAfterTheDeclaredSizeAreIgnored) {
    std::vector<uint8_t> bytes = program({7, 7}).serialize();
    // The size word at byte 4 is not updated, so these two bytes lie past the declared end and
    // must not reach the chunk.
    bytes.insert(bytes.end(), {0xde, 0xad});
    PresetFile read;
    std::string error;
    ASSERT_TRUE(parse(bytes, read, error)) << error;
    EXPECT_EQ(read.chunk, (std::vector<uint8_t>{7, 7}));
}

TEST(PresetFile, MalformedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = program({1, 2, 3, 4}).serialize();
    PresetFile bank = program({1, 2, 3, 4});
    bank.kind = PresetFile::Kind::Bank;
    const std::vector<uint8_t> goodBank = bank.serialize();
    // Takes the bytes by value, so the good preset stays intact for the next case. Four bytes are
    // copied whatever they are, which lets the patches contain zeros.
    const auto with = [](std::vector<uint8_t> b, size_t at, const char* four) {
        std::memcpy(b.data() + at, four, 4);
        return b;
    };
    const auto cut = [](std::vector<uint8_t> b, size_t size) {
        b.resize(size);
        return b;
    };
    // The good program has 64 bytes. Where a header is cut, the size word is patched to agree with
    // the new length (50 - 8 = 0x2a, 100 - 8 = 0x5c), so that the header check has to refuse it
    // and not the size check. The huge chunk sizes would pass a careless comparison: 0xffffffff
    // plus 60 wraps to 59 in 32 bits, and 0x80000000 is negative as a signed int.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a preset file"},
        {"a WAV file", with(good, 0, "RIFF"), "not a preset file"},
        {"unknown kind", with(good, 8, "Abcd"), "not a preset file"},
        {"parameter list", with(good, 8, "FxCk"), "parameter list"},
        {"parameter bank", with(good, 8, "FxBk"), "parameter list"},
        {"other plug-in", with(good, 16, "Abcd"), "preset for another plug-in (id Abcd, expected KTZ1)"},
        {"unprintable id", with(good, 16, "\x01\x02\x03\x04"), "id 0x01020304"},
        {"header cut", cut(good, 20), "truncated"},
        {"program header cut", with(cut(good, 50), 4, "\0\0\0\x2a"), "truncated"},
        {"bank header cut", with(cut(goodBank, 100), 4, "\0\0\0\x5c"), "truncated"},
        {"size beyond file", cut(good, good.size() - 1), "truncated"},
        {"chunk beyond size", with(good, 56, "\0\0\0\x05"), "truncated"},
        {"huge chunk size", with(good, 56, "\xff\xff\xff\xff"), "truncated"},
        {"huge bank chunk", with(goodBank, 156, "\x80\0\0\0"), "truncated"},
    };
    for (const auto& c : cases) {
        PresetFile read;
        // A marker that shows whether a failed parse wrote to its output.
        read.name = "untouched";
        std::string error;
        EXPECT_FALSE(parse(c.bytes, read, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(read.name, "untouched") << c.what;
    }
}

TEST(PresetFile, SaveAndLoadThroughTheFileSystem) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "presetfile-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/p.fxp";
    std::string error;
    ASSERT_TRUE(program({4, 5, 6}).save(path, error)) << error;
    PresetFile read;
    ASSERT_TRUE(PresetFile::load(path, host::kBrunavelId, read, error)) << error;
    EXPECT_EQ(read.chunk, (std::vector<uint8_t>{4, 5, 6}));

    EXPECT_FALSE(PresetFile::load(folder + "/missing.fxp", host::kBrunavelId, read, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // A folder exists but is no preset; loading it has to fail, with no particular wording
    // expected.
    EXPECT_FALSE(PresetFile::load(folder, host::kBrunavelId, read, error));
    EXPECT_FALSE(program({1}).save(folder + "/no/such/folder/p.fxp", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // Nothing but the saved file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    std::filesystem::remove_all(folder);
}
