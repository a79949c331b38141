// The plug-in's editor in a real window, driven with xdotool while the plug-in is
// loaded through its binary interface and its transport runs: a dragged range pair
// changes the plug-in's parameters, the instrument selector rebinds the sliders, and
// the played phrase bar lights in the Loop panel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <set>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "DropSource.h"
#include "HostWindow.h"
#include "XServer.h"
#include "plugin/SampleSlotReport.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"

using namespace xtest;

namespace {

constexpr int32_t kScreenshotCall = vst::fourCC('B', 'r', 'S', 'h');
constexpr int kHostX = 50;
constexpr int kHostY = 50;
constexpr int32_t kBlock = 512;
constexpr int kBlocksPerBar = 88200 / kBlock;  // 4/4 at 120 quarter notes a minute

struct PlayingEditor : ::testing::Test {
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::PluginInstance> plugin;
    std::unique_ptr<HostWindow> window;
    std::vector<float> audio = std::vector<float>(8 * kBlock);
    float* outputs[8];
    uint64_t position = 0;

    void SetUp() override {
        std::string error;
        library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
        plugin = host::PluginInstance::create(*library);
        ASSERT_TRUE(plugin);
        plugin->open();
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(kBlock);
        plugin->setActive(true);
        plugin->setParameter(1, 1.0f);  // MIDI trigger off: the transport drives the composer
        for (int i = 0; i < 8; ++i) outputs[i] = audio.data() + i * kBlock;
        window = HostWindow::open(790, 501, "host", kHostX, kHostY);
        ASSERT_TRUE(window);
        ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window->id()))), 1);
        idleFor([&] { idle(); }, std::chrono::milliseconds(100));
    }
    void TearDown() override {
        if (plugin) plugin->dispatch(vst::effEditClose);
        window.reset();
        plugin.reset();
        library.reset();
    }
    void idle() {
        window->pump();
        plugin->dispatch(vst::effEditIdle);
    }
    void play(int blocks) {
        for (int b = 0; b < blocks; ++b, position += kBlock) {
            vst::VstTimeInfo& time = plugin->timeInfo();
            time = {};
            time.samplePos = double(position);
            time.sampleRate = 44100.0;
            time.tempo = 120.0;
            time.ppqPos = double(position) / 44100.0 * 2.0;
            time.timeSigNumerator = 4;
            time.timeSigDenominator = 4;
            time.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid |
                         vst::kVstTransportPlaying | (position == 0 ? vst::kVstTransportChanged : 0);
            plugin->processReplacing(nullptr, outputs, kBlock);
        }
    }
    static void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(runTool(args), 0);
    }
    // Root coordinates of a point of the editor's frame.
    static std::string rootX(int x) { return std::to_string(kHostX + x); }
    static std::string rootY(int y) { return std::to_string(kHostY + y); }
    bool automated(int index) const {
        for (const auto& m : plugin->automation())
            if (m.index == index) return true;
        return false;
    }
    float lastAutomated(int index) const {
        float value = -1.0f;
        for (const auto& m : plugin->automation())
            if (m.index == index) value = m.value;
        return value;
    }
    // The open window rendered into a PNG below the build folder; null when it failed.
    cairo_surface_t* screenshot(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(BRUNAVEL_BINARY_DIR) / "editor-renders";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        if (plugin->dispatch(vst::effVendorSpecific, kScreenshotCall, 0, const_cast<char*>(path.c_str())) != 1)
            return nullptr;
        return cairo_image_surface_create_from_png(path.c_str());
    }
};

uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
}

TEST_F(PlayingEditor, DraggedPairChangesBothValuesInThePlugin) {
    plugin->setParameter(3, 0.2f);  // first oscillator's level, low and high
    plugin->setParameter(4, 0.8f);
    idleFor([&] { idle(); }, std::chrono::milliseconds(50));
    plugin->clearAutomation();
    // The low member spans (320, 63) to (410, 71) of the frame: pressed half-way between
    // the handles, the pair moves 16 pixels to the right.
    xdotool({"mousemove", rootX(360), rootY(67), "mousedown", "1"});
    idleFor([&] { idle(); }, std::chrono::milliseconds(50));
    xdotool({"mousemove", rootX(376), rootY(67)});
    idleFor([&] { idle(); }, std::chrono::milliseconds(50));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(idleUntil([&] { idle(); }, [&] { return plugin->getParameter(4) > 0.9f; }));
    EXPECT_NEAR(plugin->getParameter(3), 0.2f + 16.0f / 81, 1e-5f);
    EXPECT_NEAR(plugin->getParameter(4), 0.8f + 16.0f / 81, 1e-5f);
    EXPECT_TRUE(automated(3));
    EXPECT_TRUE(automated(4));
}

TEST_F(PlayingEditor, InstrumentSelectorMovesTheSlidersToTheInstrumentsValues) {
    const int chorusMix0 = 3 + 46;            // instrument 0
    const int chorusMix2 = 3 + 2 * 76 + 46;   // instrument 2
    plugin->setParameter(chorusMix0, 0.0f);
    plugin->setParameter(chorusMix2, 0.6f);
    idleFor([&] { idle(); }, std::chrono::milliseconds(50));
    cairo_surface_t* before = screenshot("window-instrument-1.png");
    ASSERT_NE(before, nullptr);
    // The selector's third button at (621, 12) to (631, 21).
    xdotool({"mousemove", rootX(626), rootY(16), "click", "1"});
    idleFor([&] { idle(); }, std::chrono::milliseconds(100));
    cairo_surface_t* after = screenshot("window-instrument-3.png");
    ASSERT_NE(after, nullptr);
    // The chorus mix slider (590, 243) to (680, 255): its handle left the left end.
    int moved = 0;
    for (int x = 590; x < 680; ++x) moved += pixelAt(before, x, 249) != pixelAt(after, x, 249);
    EXPECT_GT(moved, 10);
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);
    // One wheel step down from where it stands now changes instrument 2's value.
    plugin->clearAutomation();
    xdotool({"mousemove", rootX(600), rootY(249), "click", "5"});
    ASSERT_TRUE(idleUntil([&] { idle(); }, [&] { return automated(chorusMix2); }));
    EXPECT_NEAR(lastAutomated(chorusMix2), 0.5f, 1e-5f);
    EXPECT_FALSE(automated(chorusMix0));
}

TEST_F(PlayingEditor, PlayedPhraseBarLightsInTheLoopPanel) {
    // Instrument 0 plays a note on every sixteenth, so that every bar is crossed by a
    // note (the composer reports the bar there), and loops over all six phrase bars.
    plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), 11);
    for (int b = 0; b < 16; ++b) plugin->setParameter(435 + 16 + b, 1.0f);
    plugin->setParameter(307 + 7, 0.984375f);
    plugin->setParameter(307 + 2, 1.0f);
    idleFor([&] { idle(); }, std::chrono::milliseconds(50));
    cairo_surface_t* dark = screenshot("window-bars-dark.png");
    ASSERT_NE(dark, nullptr);
    // The bar buttons: (109 + 15b, 438) to (122 + 15b, 448) of the frame.
    const auto litButtons = [&](cairo_surface_t* shot) {
        std::set<int> lit;
        for (int b = 0; b < 6; ++b)
            for (int y = 438; y < 448; ++y)
                for (int x = 109 + 15 * b; x < 122 + 15 * b; ++x)
                    if (pixelAt(shot, x, y) != pixelAt(dark, x, y)) lit.insert(b);
        return lit;
    };
    std::set<int> lit;
    for (int bar = 0; bar < 16 && lit.empty(); ++bar) {
        play(kBlocksPerBar);
        idleFor([&] { idle(); }, std::chrono::milliseconds(30));
        cairo_surface_t* shot = screenshot("window-bars-lit.png");
        ASSERT_NE(shot, nullptr);
        lit = litButtons(shot);
        cairo_surface_destroy(shot);
    }
    EXPECT_EQ(lit.size(), 1u);
    cairo_surface_destroy(dark);
}

// The four instruments of a factory preset, one after the other, as a musician clicks
// through them: each picture differs from the others (and is kept for the eye).
TEST_F(PlayingEditor, EachInstrumentOfAPresetShowsItsOwnSettings) {
    host::PresetFile preset;
    std::string why;
    ASSERT_TRUE(host::PresetFile::load(std::string(BRUNAVEL_BINARY_DIR) + "/presets/ensemble.fxp", host::kBrunavelId,
                                       preset, why))
        << why;
    ASSERT_EQ(plugin->dispatch(vst::effSetChunk, 1, vst::VstIntPtr(preset.chunk.size()), preset.chunk.data()), 1);
    std::vector<cairo_surface_t*> shots;
    for (int n = 0; n < 4; ++n) {
        xdotool({"mousemove", rootX(570 + 28 * n), rootY(16), "click", "1"});
        play(kBlocksPerBar);
        idleFor([&] { idle(); }, std::chrono::milliseconds(100));
        shots.push_back(screenshot("ensemble-instrument-" + std::to_string(n + 1) + ".png"));
        ASSERT_NE(shots.back(), nullptr);
    }
    // The Synthesizer and Filter panels' rows differ between any two instruments.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            int differing = 0;
            for (int y = 60; y < 190; ++y)
                for (int x = 280; x < 760; ++x) differing += pixelAt(shots[a], x, y) != pixelAt(shots[b], x, y);
            EXPECT_GT(differing, 100) << a + 1 << " and " << b + 1;
        }
    for (cairo_surface_t* shot : shots) cairo_surface_destroy(shot);
}

// A second of a 441 Hz sine, 16-bit mono: the note every sample is recorded at.
void writeSine(const std::string& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2.0 * M_PI * 441.0 * double(i) / 44100.0);
    sf_writef_float(file, sine.data(), sf_count_t(sine.size()));
    sf_close(file);
}

TEST_F(PlayingEditor, WaveDroppedOnTheThirdBandLoadsSlotTwoAndSounds) {
    const std::filesystem::path folder =
        std::filesystem::path(BRUNAVEL_BINARY_DIR) / "test-tmp" / ("drop-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string wave = (folder / "sine 441.wav").string();
    writeSine(wave);
    // Only samples sound: no oscillator, the envelope held open.
    for (int i = 3; i < 3 + 8; ++i) plugin->setParameter(i, 0.0f);
    plugin->setParameter(3 + 12, 1.0f);
    plugin->setParameter(3 + 13, 1.0f);
    const auto loudest = [&](int bars) {
        float peak = 0.0f;
        for (int b = 0; b < bars * kBlocksPerBar; ++b) {
            play(1);
            for (int i = 0; i < kBlock; ++i) peak = std::max({peak, std::abs(outputs[0][i]), std::abs(outputs[1][i])});
        }
        return peak;
    };
    EXPECT_EQ(loudest(2), 0.0f);

    // The Sampler panel spans (274, 225) to (492, 436): 0.6 of its height is in its third quarter.
    DropSource source;
    const auto result = source.drop(window->id(), true, kHostX + 380, kHostY + 225 + 127,
                                    "file://" + folder.string() + "/sine%20441.wav\r\n", [&] { idle(); });
    EXPECT_TRUE(result.accepted);
    SampleSlotReport report{};
    const auto slot = [&](int k) {
        report = {};
        return plugin->dispatch(vst::effVendorSpecific, SampleSlotReport::kCall, 0 * 4 + k, &report) == 1;
    };
    ASSERT_TRUE(idleUntil([&] { idle(); }, [&] { return slot(2) && report.loaded == 1; }));
    EXPECT_STREQ(report.file, wave.c_str());
    EXPECT_STREQ(report.problem, "");
    for (int k : {0, 1, 3}) {
        ASSERT_TRUE(slot(k));
        EXPECT_EQ(report.loaded, 0) << k;
    }
    EXPECT_GT(loudest(4), 0.01f);
    std::filesystem::remove_all(folder);
}

}  // namespace
