// The demo samples and factory presets that the build generates next to the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/ByteCursor.h"
#include "host/PresetFile.h"
#include "host/WavFile.h"

namespace {

const std::string kBuild = BRUNAVEL_BINARY_DIR;

float floatAt(const uint8_t* p) {
    const uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

TEST(DemoSounds, AreShortSixteenBitFilesAt44100) {
    for (const char* name : {"kick", "snare", "hat", "clap", "pluck", "bell", "sweep"}) {
        host::WavFile::Audio audio;
        std::string error;
        ASSERT_TRUE(host::WavFile::load(kBuild + "/sound/" + name + ".wav", audio, error)) << name << ": " << error;
        EXPECT_EQ(audio.sampleRate, 44100) << name;
        EXPECT_EQ(audio.bitsPerSample, 16) << name;
        EXPECT_EQ(audio.channels, 1) << name;
        // The plug-in uses at most the first two seconds of a sample.
        EXPECT_GT(audio.frames(), 4410u) << name;
        EXPECT_LE(audio.frames(), 88200u) << name;
        float peak = 0.0f;
        for (float x : audio.samples) peak = std::max(peak, std::fabs(x));
        EXPECT_NEAR(peak, 0.891f, 0.001f) << name;
    }
}

// The pluck rings for its whole length on what its noise burst started with: no
// offset, which a reverb would multiply. Over the first 50 ms and the whole sound.
TEST(DemoSounds, PluckHasNoOffset) {
    for (const char* name : {"pluck"}) {
        host::WavFile::Audio audio;
        std::string error;
        ASSERT_TRUE(host::WavFile::load(kBuild + "/sound/" + name + ".wav", audio, error)) << name << ": " << error;
        for (size_t frames : {size_t(2205), audio.frames()}) {
            double sum = 0.0;
            for (size_t n = 0; n < frames; ++n) sum += audio.samples[n];
            EXPECT_LT(std::fabs(sum / double(frames)), 0.002) << name << ", first " << frames << " frames";
        }
    }
}

// Every factory preset is an opaque-chunk program whose chunk holds 563 values
// in 0..1 with every range ordered, and a rack section naming demo samples.
TEST(FactoryPresets, AreWellFormedProgramsUsingTheDemoSamples) {
    const struct {
        const char* name;
        int instrumentsOn;
    } expected[] = {{"ambient-pads", 3}, {"pluck-arpeggio", 3}, {"percussion", 4}, {"ensemble", 4}};
    for (const auto& [name, instrumentsOnExpected] : expected) {
        SCOPED_TRACE(name);
        host::PresetFile preset;
        std::string error;
        ASSERT_TRUE(host::PresetFile::load(kBuild + "/presets/" + name + ".fxp", host::kBrunavelId, preset, error))
            << error;
        EXPECT_EQ(preset.kind, host::PresetFile::Kind::Program);
        EXPECT_FALSE(preset.name.empty());
        EXPECT_LE(preset.name.size(), 23u);  // fits the plug-in's program name

        host::ByteCursor in(preset.chunk.data(), preset.chunk.size());
        uint32_t valueCount = 0;
        ASSERT_TRUE(in.u32le(valueCount));
        ASSERT_EQ(valueCount, 563u);
        std::vector<float> values(valueCount);
        for (float& v : values) {
            ASSERT_EQ(in.remaining() >= 4, true);
            v = floatAt(in.current());
            in.skip(4);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        }
        for (int index = 3; index < 307; index += 2) EXPECT_LE(values[index], values[index + 1]) << index;
        int instrumentsOn = 0;
        for (int i = 0; i < 4; ++i) {
            instrumentsOn += values[307 + 20 * i + 14] > 0.5f;
            EXPECT_LE(values[307 + 20 * i], values[307 + 20 * i + 1]) << "pitch range of " << i;
            const int trigger = 3 + 76 * i + 22;  // the sweep trigger pair spans exactly one half
            EXPECT_FLOAT_EQ(values[trigger + 1] - values[trigger], 0.5f);
            // The rhythm block in the form the plug-in keeps it: only the 1/16 and
            // 1/32 durations weighted, one weight for every slot of the bar.
            const float* rhythm = &values[435 + 32 * i];
            for (int d = 0; d < 16; ++d) {
                if (d == 12 || d == 13) continue;
                EXPECT_EQ(rhythm[d], 0.0f) << "duration " << d << " of " << i;
            }
            for (int slot = 17; slot < 32; ++slot) EXPECT_EQ(rhythm[slot], rhythm[16]) << i;
        }
        EXPECT_EQ(instrumentsOn, instrumentsOnExpected);

        uint32_t rackSize = 0, channels = 0;
        ASSERT_TRUE(in.u32le(rackSize));
        ASSERT_EQ(rackSize, in.remaining()) << "no phrase section follows the rack";
        ASSERT_TRUE(in.u32le(channels));
        ASSERT_EQ(channels, 4u);
        for (uint32_t c = 0; c < channels; ++c) {
            uint32_t size = 0, slots = 0;
            ASSERT_TRUE(in.u32le(size));
            ASSERT_LE(size, in.remaining());
            host::ByteCursor setup(in.current(), size);
            in.skip(size);
            ASSERT_TRUE(setup.u32le(slots));
            ASSERT_EQ(slots, 4u);
            std::vector<std::string> files;
            for (uint32_t s = 0; s < slots; ++s) {
                const void* end = std::memchr(setup.current(), 0, setup.remaining());
                ASSERT_NE(end, nullptr);
                files.emplace_back(reinterpret_cast<const char*>(setup.current()));
                setup.skip(files.back().size() + 1);
            }
            ASSERT_EQ(setup.remaining(), 12u * slots);
            for (uint32_t s = 0; s < slots; ++s) {
                uint32_t enabled = 0;
                setup.u32le(enabled);
                setup.skip(8);
                EXPECT_EQ(enabled != 0, !files[s].empty());
                if (!files[s].empty()) {
                    EXPECT_EQ(files[s].find('/'), std::string::npos) << "samples are named by base name";
                    EXPECT_TRUE(std::filesystem::exists(kBuild + "/sound/" + files[s])) << files[s];
                }
            }
        }
        EXPECT_EQ(in.remaining(), 0u);
    }
}
