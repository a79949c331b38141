// The channel's sample slots as the voices hear them: slot choice, tuning, the fade
// of a stolen voice, and the setup record.
#include <gtest/gtest.h>

#include <cstring>

#include "SlotChannel.h"
#include "sound/Signal.h"

namespace slots {
namespace {

// Slot k holds a constant that folds to 0.2 × (k + 1), so the output names the slot.
float slotLevel(int slot) { return 0.2f * (slot + 1); }

// The choice counts over the usable slots only, those both enabled and loaded. With slots 1 and 3,
// 0.7 × 2 = 1.4 takes the second, which is slot 3; with all four, 0.5 × 4 = 2 takes slot 2.
TEST(ChannelSlots, NoteChoosesAmongEnabledLoadedSlots) {
    const struct {
        const char* what;
        bool loaded[4];
        bool enabled[4];
        float choice;
        int slot;  // -1: no sample
    } cases[] = {
        {"slots 1 and 3 at 0.7", {0, 1, 0, 1}, {0, 1, 0, 1}, 0.7f, 3},
        {"slots 1 and 3 at 1.0", {0, 1, 0, 1}, {0, 1, 0, 1}, 1.0f, 3},
        {"slots 1 and 3 at 0.49", {0, 1, 0, 1}, {0, 1, 0, 1}, 0.49f, 1},
        {"slots 1 and 3 at 0.0", {0, 1, 0, 1}, {0, 1, 0, 1}, 0.0f, 1},
        {"loaded but disabled slots do not count", {1, 1, 1, 1}, {0, 1, 0, 1}, 0.7f, 3},
        {"enabled slots without data do not count", {0, 0, 0, 1}, {1, 1, 1, 1}, 0.0f, 3},
        {"four slots at 0.5", {1, 1, 1, 1}, {1, 1, 1, 1}, 0.5f, 2},
        {"nothing enabled", {1, 1, 1, 1}, {0, 0, 0, 0}, 0.5f, -1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SlotChannel ch;
        for (int k = 0; k < 4; ++k) {
            // The file holds half the level because folding the two sides adds them: slot 3 gets
            // 0.4 and sounds at 0.8. An unloaded slot is given a path that was never written, so
            // its load fails.
            const std::string path = c.loaded[k] ? dir.write("slot" + std::to_string(k) + ".wav",
                                                             constantWav(slotLevel(k) / 2))
                                                 : dir.path() + "/missing.wav";
            ch.load(k, path, c.enabled[k]);
            // Status 0 stands for a loaded slot, 999 for one without data.
            EXPECT_EQ(ch.channel->getSampleStatus(k), c.loaded[k] ? 0 : 999) << c.what;
        }
        ch.note(0, c.choice);
        ch.render(100);
        // Any sample well inside the constant would do; its level tells which slot is heard. The
        // note sounds on the left alone, so the right must be exactly zero.
        EXPECT_NEAR(ch.left[50], c.slot < 0 ? 0.0f : slotLevel(c.slot), 1e-4) << c.what;
        EXPECT_EQ(ch.right[50], 0.0f) << c.what;
    }
}

TEST(ChannelSlots, NotePitchSetsThePlaybackSpeed) {
    // The expected frequency is 441 × 2^((note - 48) / 12) × factor. Note 36 gives half of 441,
    // and note 60 with factor 0.5 comes back to 441. The output rate has no part in it.
    const struct {
        float rate;
        int note;
        float pitchFactor;
        double frequency;  // of a 441 Hz recording, measured at the output rate
    } cases[] = {
        {44100.0f, 48, 1.0f, 441.0},  // recorded speed
        {44100.0f, 60, 1.0f, 882.0},  // twice
        {44100.0f, 36, 1.0f, 220.5},
        {44100.0f, 60, 0.5f, 441.0},
        {48000.0f, 48, 1.0f, 441.0},  // in tune whatever the host rate
        {48000.0f, 60, 1.0f, 882.0},
        {96000.0f, 48, 1.0f, 441.0},
    };
    TempDir dir;
    const std::string path = dir.write("sine.wav", sineWav(441.0, 88200));
    for (const auto& c : cases) {
        SlotChannel ch;
        ch.channel->setSampleRate(c.rate);
        ch.load(0, path);
        ch.channel->setSamplePitch(0, c.pitchFactor);
        ch.note(0, 0.0f, c.note);
        ch.render(16384);
        // Leaves out the first 100 samples, so the start of the note does not disturb the
        // measurement.
        const std::vector<float> head(ch.left.begin() + 100, ch.left.begin() + 16000);
        // A tenth of a percent is allowed, about 0.44 Hz at 441 Hz.
        EXPECT_NEAR(measure::zeroCrossingFrequency(head, c.rate), c.frequency, c.frequency * 1e-3)
            << "rate " << c.rate << " note " << c.note << " factor " << c.pitchFactor;
    }
}

TEST(ChannelSlots, StolenVoiceFadesItsSampleOverAThousandSamples) {
    TempDir dir;
    SlotChannel ch;
    ch.load(0, dir.write("long.wav", constantWav(0.375f, 88200)));
    // The oldest voice alone sounds on the left; 22 younger ones on the right.
    ch.note(0, 0.0f, 48, 1.0f);
    // Starts one voice per sample at 1 to 22, which makes 23 voices with the first and leaves none
    // free.
    for (int k = 1; k < 23; ++k) ch.note(k, 0.0f, 48, 0.0f);
    constexpr int kSteal = 100;
    // The 24th note takes the place of the oldest voice, the only one on the left, so the fade can
    // be read there undisturbed. On the right, the 22 younger voices and this one add up to 23.
    ch.note(kSteal, 0.0f, 48, 0.0f);
    ch.render(kSteal + 1500);

    EXPECT_NEAR(ch.left[kSteal - 1], 0.75f, 1e-5);
    // Sample 0 of the fade is still at 0.75, sample 500 at half of that. The last one is a
    // thousandth of the level, and exact silence begins only after it.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(ch.left[kSteal + i], 0.75f * (1.0f - i / 1000.0f), 1e-4) << "fade sample " << i;
    EXPECT_NEAR(ch.left[kSteal + 999], 0.75f * 0.001f, 1e-5);
    for (int n = kSteal + 1000; n < kSteal + 1500; ++n) ASSERT_EQ(ch.left[n], 0.0f) << n;
    // The note that caused the steal still found a voice of its own.
    EXPECT_NEAR(ch.right[kSteal + 10], 23 * 0.75f, 1e-3);
}

// Builds a setup record by hand, independently of the channel's own writer. The count is a
// separate argument, so it can be made to disagree with the usual four, and paths or settings can
// be left out to get a malformed record.
std::vector<uint8_t> record(const std::vector<std::string>& paths, const std::vector<float>& settings,
                            uint32_t count = 4) {
    std::vector<uint8_t> out;
    auto word = [&](uint32_t w) {
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(w >> s));
    };
    word(count);
    // One byte more than the length takes the closing NUL along, so an empty path is a single zero
    // byte.
    for (const std::string& p : paths) out.insert(out.end(), p.c_str(), p.c_str() + p.size() + 1);
    for (size_t i = 0; i < settings.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &settings[i], 4);
        // Every third setting, starting with the first, is an enabled flag and is stored as an
        // integer: 1.0f becomes 1. The pitch factor and gain keep their float bits.
        word(i % 3 == 0 ? static_cast<uint32_t>(settings[i]) : bits);
    }
    return out;
}

std::vector<uint8_t> currentSetup(InstrumentChannel& c) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    c.getSampleSetup(&data, &size);
    // Copies the bytes, so a result does not depend on what the channel does with its buffer
    // afterwards.
    return {data, data + size};
}

TEST(ChannelSlots, SetupRecordRestoresFilesAndSettings) {
    TempDir dir;
    const std::string a = dir.write("a.wav", constantWav(0.1f));
    const std::string b = dir.write("b.wav", constantWav(0.2f));
    // Per slot: enabled, pitch factor, gain.
    const std::vector<float> settings = {1, 0.75f, 0.5f, 0, 1.0f, 1.0f, 1, 2.0f, 0.25f, 0, 1.5f, 0.8f};
    const std::vector<uint8_t> bytes = record({a, "", dir.path() + "/gone.wav", b}, settings);

    SlotChannel ch;
    ch.channel->setSampleSetup(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The record comes back byte for byte, including the path of the file that is gone, so saving
    // again does not lose it.
    EXPECT_EQ(currentSetup(*ch.channel), bytes);
    // An empty path and a missing file both give 999, and the settings of such slots are restored
    // all the same.
    const int status[4] = {0, 999, 999, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ch.channel->getSampleStatus(k), status[k]) << k;
        EXPECT_EQ(ch.channel->getSampleEnabled(k), settings[3 * k] != 0) << k;
        EXPECT_EQ(ch.channel->getSamplePitch(k), settings[3 * k + 1]) << k;
        EXPECT_EQ(ch.channel->getSampleGain(k), settings[3 * k + 2]) << k;
    }
    EXPECT_STREQ(ch.channel->getSampleFile(3), b.c_str());
    // Settings reach every voice, not just the one read back: any voice plays slot 0
    // (the only one enabled with data) with its gain.
    for (int k = 0; k < 5; ++k) ch.note(k, 0.5f);
    ch.render(64);
    // Slot 0 sounds at 2 × 0.1 × gain 0.5 = 0.1 per voice. The five voices start at samples 0 to
    // 4, so all are heard at sample 10 and give 0.5.
    EXPECT_NEAR(ch.left[10], 5 * 0.2f * 0.5f, 1e-4);

    // Malformed records change nothing.
    const std::vector<uint8_t> bad[] = {
        record({"", "", ""}, std::vector<float>(9, 0.0f), 3),
        {bytes.begin(), bytes.end() - 1},
        record({"x", "y", "z"}, {}),
    };
    for (const auto& r : bad) {
        ch.channel->setSampleSetup(r.data(), static_cast<int32_t>(r.size()));
        EXPECT_EQ(currentSetup(*ch.channel), bytes);
        // The file in slot 0 stays loaded as well, not just the record.
        EXPECT_EQ(ch.channel->getSampleStatus(0), 0);
    }

    // No record empties the four slots and keeps their settings.
    ch.channel->setSampleSetup(nullptr, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ch.channel->getSampleStatus(k), 999);
        EXPECT_STREQ(ch.channel->getSampleFile(k), "");
        EXPECT_EQ(ch.channel->getSamplePitch(k), settings[3 * k + 1]);
    }
}

TEST(ChannelSlots, MissingFileIsFoundByBaseNameInTheSoundFolder) {
    TempDir dir;
    dir.write("plugins/sound/kick.wav", constantWav(0.3f));
    // The directory handed over is the parent of sound/, not sound/ itself.
    const std::string plugins = dir.path() + "/plugins";
    const struct {
        const char* stored;
        std::string directory;
        int status;
    } cases[] = {
        {"C:\\Samples\\kick.wav", plugins, 0},
        {"/elsewhere/drums/kick.wav", plugins, 0},
        {"kick.wav", plugins + "/", 0},
        {"/elsewhere/drums/kick.wav", "", 999},
        {"/elsewhere/drums/snare.wav", plugins, 999},
    };
    for (const auto& c : cases) {
        SlotChannel ch;
        // Set before the load, which needs the directory to look for the missing file.
        ch.channel->setDirectory(c.directory.c_str());
        ch.load(2, c.stored);
        EXPECT_EQ(ch.channel->getSampleStatus(2), c.status) << c.stored << " in " << c.directory;
        // The stored path stays what the state named.
        EXPECT_STREQ(ch.channel->getSampleFile(2), c.stored);
        // Checks the data and not just the status: a file found this way plays at 2 × 0.3 = 0.6, a
        // missing one leaves silence.
        ch.note(0, 0.0f);
        ch.render(64);
        EXPECT_NEAR(ch.left[10], c.status == 0 ? 0.6f : 0.0f, 1e-4) << c.stored;
    }
    // A setup record takes the same way.
    SlotChannel ch;
    ch.channel->setDirectory(plugins.c_str());
    // Twelve ones are three settings for four slots: each enabled, with pitch factor and gain 1.
    const std::vector<uint8_t> bytes = record({"", "D:\\kick.wav", "", ""}, std::vector<float>(12, 1.0f));
    ch.channel->setSampleSetup(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(ch.channel->getSampleStatus(1), 0);
}

}  // namespace
}  // namespace slots
