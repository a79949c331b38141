#include "host/MidiFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using host::MidiFile;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const Bytes length = be32(uint32_t(body.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes smf(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes out = chunk("MThd", {0, uint8_t(format), 0, uint8_t(tracks.size()), uint8_t(division >> 8),
                               uint8_t(division)});
    for (const Bytes& t : tracks) {
        const Bytes c = chunk("MTrk", t);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

bool parse(const Bytes& bytes, MidiFile& out, std::string& error) {
    return MidiFile::parse(bytes.data(), bytes.size(), out, error);
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// One track at 96 ticks per quarter: a note at 120 BPM, then a tempo change to
// 60 BPM, sysex and a text event in between, and running status for the rest.
TEST(MidiFile, FormatZeroWithRunningStatusSysexAndTempoChange) {
    const Bytes track = Bytes{0x00, 0x90, 60, 100} +          // tick 0: note-on
                        Bytes{0x60, 60, 0} +                  // tick 96, running status: velocity 0 = off
                        Bytes{0x00, 0xF0, 0x03, 1, 2, 0xF7} + // sysex, skipped
                        Bytes{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40} +  // 1,000,000 us per quarter
                        Bytes{0x00, 0xFF, 0x01, 0x02, 'h', 'i'} +
                        Bytes{0x81, 0x40, 0x90, 64, 90} +     // delta 192 (two bytes): tick 288
                        Bytes{0x30, 0x80, 64, 0} +            // tick 336
                        kEnd;
    MidiFile song;
    std::string error;
    ASSERT_TRUE(parse(smf(0, 96, {track}), song, error)) << error;
    EXPECT_EQ(song.format, 0);
    EXPECT_EQ(song.ticksPerQuarter, 96);
    ASSERT_EQ(song.events.size(), 4u);
    const struct {
        int64_t tick;
        double seconds;
        bool on;
        int key;
    } expected[] = {{0, 0.0, true, 60}, {96, 0.5, false, 60}, {288, 2.5, true, 64}, {336, 3.0, false, 64}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(song.events[k].tick, expected[k].tick) << k;
        EXPECT_DOUBLE_EQ(song.events[k].seconds, expected[k].seconds) << k;
        EXPECT_EQ(song.events[k].isNoteOn(), expected[k].on) << k;
        EXPECT_EQ(song.events[k].key, expected[k].key) << k;
    }
    EXPECT_DOUBLE_EQ(song.lengthSeconds, 3.0);
    EXPECT_EQ(song.noteOnCount(0), 2);
}

// Format 1: the tempo map in the first track applies to all; events of all
// tracks come out merged in time order, and other channel messages are skipped.
TEST(MidiFile, FormatOneMergesTracksUnderOneTempoMap) {
    const Bytes conductor = Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20} + kEnd;  // 500,000: 120 BPM
    const Bytes a = Bytes{0x00, 0x91, 50, 80, 0x83, 0x60, 0x81, 50, 0} + kEnd;       // on at 0, off at 480
    const Bytes b = Bytes{0x81, 0x70, 0xC2, 5, 0x70, 0x92, 70, 90, 0x00, 0xB2, 7, 100} +  // program, then on at 352
                    Bytes{0x00, 0xE2, 0, 64, 0x00, 0xD2, 3} + kEnd;
    MidiFile song;
    std::string error;
    ASSERT_TRUE(parse(smf(1, 480, {conductor, a, b}), song, error)) << error;
    EXPECT_EQ(song.trackCount, 3);
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].track, 1);
    EXPECT_EQ(song.events[1].track, 2);
    EXPECT_EQ(song.events[1].tick, 352);
    EXPECT_EQ(song.events[1].key, 70);
    EXPECT_DOUBLE_EQ(song.events[2].seconds, 0.5);
    EXPECT_EQ(song.noteOnCount(1), 1);
    EXPECT_EQ(song.noteOnCount(2), 1);
    EXPECT_EQ(song.noteOnCount(0), 0);
}

TEST(MidiFile, SmpteTimingCountsFramesNotBeats) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second.
    const Bytes track = Bytes{0x00, 0x90, 60, 1, 0x87, 0x68, 0x80, 60, 0} + kEnd;  // off at tick 1000
    MidiFile song;
    std::string error;
    ASSERT_TRUE(parse(smf(0, uint16_t(0xE728), {track}), song, error)) << error;
    EXPECT_EQ(song.ticksPerQuarter, 0);
    EXPECT_DOUBLE_EQ(song.events[1].seconds, 1.0);
}

TEST(MidiFile, MalformedFilesAreRefusedWithAReason) {
    const Bytes note = Bytes{0x00, 0x90, 60, 100};
    Bytes longChunk = smf(0, 96, {note + kEnd});
    longChunk[21] += 1;  // the track claims one byte more than the file has
    Bytes shortHeader = smf(0, 96, {note + kEnd});
    shortHeader[7] = 4;
    Bytes missingTrack = smf(1, 96, {note + kEnd});
    missingTrack[11] = 2;  // the header promises a second track
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a Standard MIDI File"},
        {"other file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "not a Standard MIDI File"},
        {"header length too small", shortHeader, "bad header chunk length"},
        {"header length past end", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 9, 0, 0, 0, 1}, "bad header chunk length"},
        {"track length past end", longChunk, "bad chunk length"},
        {"missing track", missingTrack, "truncated: 1 of 2 tracks"},
        {"format 2", smf(2, 96, {kEnd}), "format 2"},
        {"format 0 with two tracks", smf(0, 96, {kEnd, kEnd}), "format 0 with 2 tracks"},
        {"zero division", smf(0, 0, {kEnd}), "zero ticks"},
        {"bad SMPTE rate", smf(0, uint16_t(0xE928), {kEnd}), "SMPTE"},
        {"running status past end", smf(0, 96, {note + Bytes{0x10, 62}}), "running status past the end"},
        {"status byte past end", smf(0, 96, {note + Bytes{0x10, 0x90, 62}}), "running status past the end"},
        {"data without status", smf(0, 96, {Bytes{0x00, 60, 100} + kEnd}), "running status without"},
        {"running status after meta", smf(0, 96, {note + Bytes{0x00, 0xFF, 0x01, 0x00, 0x00, 61, 1}}),
         "running status without"},
        {"status where data belongs", smf(0, 96, {Bytes{0x00, 0x90, 60, 0x80, 0, 0}}), "status byte where"},
        {"delta too long", smf(0, 96, {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}), "bad delta time"},
        {"delta past end", smf(0, 96, {Bytes{0x81}}), "bad delta time"},
        {"meta past end", smf(0, 96, {Bytes{0x00, 0xFF, 0x01, 0x05, 'a'}}), "meta event length"},
        {"sysex past end", smf(0, 96, {Bytes{0x00, 0xF0, 0x05, 1}}), "sysex length"},
        {"system message", smf(0, 96, {Bytes{0x00, 0xF8} + kEnd}), "unexpected system message"},
    };
    for (const auto& c : cases) {
        MidiFile song;
        song.format = 7;
        std::string error;
        EXPECT_FALSE(parse(c.bytes, song, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(song.format, 7) << c.what << ": output untouched";
    }
}

TEST(MidiFile, UnknownChunksAndBytesAfterEndOfTrackAreSkipped) {
    Bytes bytes = smf(0, 96, {});
    bytes[11] = 1;
    bytes = bytes + chunk("XFIH", {1, 2, 3}) + chunk("MTrk", Bytes{0x00, 0x90, 60, 1} + kEnd + Bytes{0x55, 0x66});
    MidiFile song;
    std::string error;
    ASSERT_TRUE(parse(bytes, song, error)) << error;
    EXPECT_EQ(song.noteOnCount(0), 1);
}

// What the renderer writes reads back through the same reader: one track per
// instrument, notes at their beats under the written tempo.
TEST(MidiFile, WrittenFilesReadBack) {
    std::vector<std::vector<host::MidiNote>> tracks(4);
    tracks[0] = {{0.0, 0.25, 69, 100}, {0.25, 0.25, 69, 100}, {1.5, 1.0, 81, 90}};  // a repeated key
    tracks[2] = {{4.0, 0.001, 21, 100}};  // shorter than a tick still gets one
    tracks[3] = {{0.5, 0.5, 116, 0}};
    const std::vector<uint8_t> bytes = MidiFile::encode(tracks, 90.0, 3);
    MidiFile song;
    std::string error;
    ASSERT_TRUE(MidiFile::parse(bytes.data(), bytes.size(), song, error)) << error;
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 4);
    EXPECT_EQ(song.ticksPerQuarter, 480);
    const int counts[] = {3, 0, 1, 1};
    for (int t = 0; t < 4; ++t) EXPECT_EQ(song.noteOnCount(t), counts[t]) << t;
    // At 90 BPM a beat lasts 2/3 s; the repeated key ends before it starts again.
    ASSERT_GE(song.events.size(), 3u);
    EXPECT_TRUE(song.events[1].isNoteOff());
    EXPECT_TRUE(song.events[2].isNoteOn());
    EXPECT_EQ(song.events[2].tick, 120);
    EXPECT_NEAR(song.events[2].seconds, 0.25 * 2.0 / 3.0, 1e-5);  // tempo is stored in whole microseconds
    const auto last = std::find_if(song.events.begin(), song.events.end(), [](auto& e) { return e.track == 2; });
    ASSERT_NE(last, song.events.end());
    EXPECT_NEAR(last->seconds, 4.0 * 2.0 / 3.0, 1e-5);
    EXPECT_EQ(last->key, 21);
    EXPECT_EQ(std::next(last)->tick, last->tick + 1);
    // The meter is in the first track as 3/4.
    const uint8_t meter[] = {0xFF, 0x58, 0x04, 3, 2};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(meter), std::end(meter)), bytes.end());

    const std::string path = ::testing::TempDir() + "written-" + std::to_string(getpid()) + ".mid";
    ASSERT_TRUE(MidiFile::save(path, tracks, 90.0, 3, error)) << error;
    ASSERT_TRUE(MidiFile::load(path, song, error)) << error;
    EXPECT_EQ(song.noteOnCount(0), 3);
    std::filesystem::remove(path);
}
