// A program chunk that names a WAV file, loaded into the built plug-in through the
// host library, makes instrument 0 play the sample, and the next chunk carries the
// same sample setup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SlotChannel.h"
#include "e2e/PluginFixture.h"
#include "plugin/InstrumentEffect.h"

namespace slots {
namespace {

constexpr int kNumParams = 563;
constexpr int kFirstRange = 3;
constexpr int kRangesPerInstrument = 2 * X;
constexpr int kComposerBase = 307;
constexpr int kRhythmBase = 435;

void putWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(w >> s));
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | bytes.at(at + i);
    return w;
}

struct Slot {
    std::string path;
    uint32_t enabled;
    float pitch, gain;
};

std::vector<uint8_t> channelSetup(const Slot (&slots)[4]) {
    std::vector<uint8_t> out;
    putWord(out, 4);
    for (const Slot& s : slots) out.insert(out.end(), s.path.c_str(), s.path.c_str() + s.path.size() + 1);
    for (const Slot& s : slots) {
        putWord(out, s.enabled);
        uint32_t bits;
        std::memcpy(&bits, &s.pitch, 4);
        putWord(out, bits);
        std::memcpy(&bits, &s.gain, 4);
        putWord(out, bits);
    }
    return out;
}

// Four channels: channel 0 with the given first slot, the others with settings of their own.
std::vector<uint8_t> rackSection(const std::string& samplePath, uint32_t enabled) {
    std::vector<uint8_t> out;
    putWord(out, 4);
    for (int c = 0; c < 4; ++c) {
        const Slot slots[4] = {{c == 0 ? samplePath : "", c == 0 ? enabled : 0, 1.0f, 1.0f},
                               {"C:\\Samples\\gone.wav", 0, 0.5f + c, 0.25f},
                               {"", 1, 0.75f, 2.0f - c},
                               {"", 0, 1.0f, 1.0f}};
        const std::vector<uint8_t> setup = channelSetup(slots);
        putWord(out, static_cast<uint32_t>(setup.size()));
        out.insert(out.end(), setup.begin(), setup.end());
    }
    return out;
}

std::vector<uint8_t> getChunk(host::PluginInstance& plugin) {
    void* data = nullptr;
    const auto size = plugin.effect()->dispatcher(plugin.effect(), vst::effGetChunk, 1, 0, &data, 0.0f);
    if (!data || size <= 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

void setChunk(host::PluginInstance& plugin, std::vector<uint8_t>& chunk) {
    plugin.effect()->dispatcher(plugin.effect(), vst::effSetChunk, 1, static_cast<vst::VstIntPtr>(chunk.size()),
                                chunk.data(), 0.0f);
}

// The fresh instrument's values with instrument 0 on, every bar played, no oscillator,
// the full sample-choice range and a dry filter, then the rack section.
std::vector<uint8_t> programChunk(const std::vector<uint8_t>& fresh, const std::vector<uint8_t>& rack) {
    std::vector<float> values(kNumParams);
    std::memcpy(values.data(), fresh.data() + 4, 4 * kNumParams);
    const int sound = kFirstRange;  // instrument 0's low/high pairs
    for (int p = 0; p < 4; ++p) values[sound + 2 * p] = values[sound + 2 * p + 1] = 0.0f;
    values[sound + 2 * 14] = values[sound + 2 * 14 + 1] = 1.0f;  // filter mix: dry
    values[sound + 2 * InstrumentChannel::kSampleChoice] = 0.0f;
    values[sound + 2 * InstrumentChannel::kSampleChoice + 1] = 1.0f;
    values[kComposerBase + 14] = 1.0f;
    for (int b = 0; b < 16; ++b) values[kRhythmBase + 16 + b] = 1.0f;
    static_assert(kFirstRange + kRangesPerInstrument <= kComposerBase);

    std::vector<uint8_t> chunk;
    putWord(chunk, kNumParams);
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        putWord(chunk, bits);
    }
    putWord(chunk, static_cast<uint32_t>(rack.size()));
    chunk.insert(chunk.end(), rack.begin(), rack.end());
    return chunk;
}

// Peak of instrument 0's output pair over seconds of playing transport.
float playPeak(host::PluginInstance& plugin, double seconds) {
    plugin.vendorSpecific(InstrumentEffect::kSeedCall, 1234);
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(512);
    plugin.setActive(true);
    vst::VstTimeInfo& time = plugin.timeInfo();
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = vst::kVstTransportPlaying | vst::kVstTransportChanged;
    std::vector<float> buffers(8 * 512);
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + 512 * i;
    float peak = 0.0f;
    for (int block = 0; block < seconds * 44100 / 512; ++block) {
        plugin.processReplacing(nullptr, outputs, 512);
        for (int n = 0; n < 2 * 512; ++n) peak = std::max(peak, std::fabs(buffers[n]));
        time.samplePos += 512;
        time.ppqPos += 512 * time.tempo / 60.0 / 44100.0;
        time.flags = vst::kVstTransportPlaying;
    }
    return peak;
}

class EndToEnd : public PluginTest {};

TEST_F(EndToEnd, ProgramChunkNamingAWavPlaysItAndComesBack) {
    TempDir dir;
    const std::string wav = dir.write("tone.wav", sineWav(441.0, 88200));
    const struct {
        const char* what;
        std::string path;
        uint32_t enabled;
        bool sounds;
    } cases[] = {
        {"enabled sample", wav, 1, true},
        {"disabled sample", wav, 0, false},
        {"missing file", dir.path() + "/none.wav", 1, false},
    };
    for (const auto& c : cases) {
        auto plugin = host::PluginInstance::create(*library);
        ASSERT_NE(plugin, nullptr);
        const std::vector<uint8_t> fresh = getChunk(*plugin);
        ASSERT_GE(fresh.size(), 4u + 4 * kNumParams) << c.what;
        const std::vector<uint8_t> rack = rackSection(c.path, c.enabled);
        std::vector<uint8_t> chunk = programChunk(fresh, rack);
        setChunk(*plugin, chunk);

        const float peak = playPeak(*plugin, 4.0);
        if (c.sounds) EXPECT_GT(peak, 0.01f) << c.what;
        else EXPECT_EQ(peak, 0.0f) << c.what;

        // The next chunk carries the same names, flags, pitches and gains.
        const std::vector<uint8_t> next = getChunk(*plugin);
        const size_t rackAt = 4 + 4 * kNumParams;
        ASSERT_GE(next.size(), rackAt + 4) << c.what;
        ASSERT_EQ(wordAt(next, rackAt), rack.size()) << c.what;
        ASSERT_GE(next.size(), rackAt + 4 + rack.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(next.begin() + rackAt + 4, next.begin() + rackAt + 4 + rack.size()), rack)
            << c.what;
    }
}

// A chunk from another machine names the file by a path that does not exist here; the
// file is found by its base name in "sound" below the directory the host reports.
TEST_F(EndToEnd, SampleMissingAtItsPathIsFoundInTheHostsSoundFolder) {
    TempDir dir;
    dir.write("plugins/sound/tone.wav", sineWav(441.0, 88200));
    host::HostSettings settings;
    settings.directory = dir.path() + "/plugins";
    auto plugin = host::PluginInstance::create(*library, settings);
    ASSERT_NE(plugin, nullptr);
    const std::vector<uint8_t> fresh = getChunk(*plugin);
    ASSERT_GE(fresh.size(), 4u + 4 * kNumParams);
    std::vector<uint8_t> chunk = programChunk(fresh, rackSection("C:\\Samples\\tone.wav", 1));
    setChunk(*plugin, chunk);
    EXPECT_GT(playPeak(*plugin, 4.0), 0.01f);
}

}  // namespace
}  // namespace slots
