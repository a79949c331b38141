// The plug-in itself under Wine: brunavel.dll loaded through the host library by a
// Windows host. Its editor's picture against the Linux plug-in's of the same preset,
// mouse input against the same input given to the Linux plug-in's editor, and files
// dropped on the Sampler. Skipped while the Windows build folder has no brunavel.dll.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "WineHost.h"
#include "WineTestKit.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "x11/XServer.h"

using namespace winetest;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 790;
constexpr int kHeight = 501;

// Gestures that change parameters of instrument 3, shown first.
const std::vector<Gesture> kGestures{
    {Gesture::click, {626, 16}},              // show instrument 3
    {Gesture::drag, {85, 298}, {150, 301}},   // Rhythm: density
    {Gesture::drag, {593, 249}, {840, 255}},  // Chorus: mix, on past the window's right edge
    {Gesture::wheelUp, {640, 110}, {}, 2},    // Filter: tSweep, two notches up
};

std::map<int, float> lastValues(const std::vector<host::AutomateMessage>& automated) {
    std::map<int, float> last;
    for (const auto& change : automated) last[change.index] = change.value;
    return last;
}

struct WinePlugin : ::testing::Test {
    const fs::path dll = windowsBuild("brunavel.dll");
    void SetUp() override {
        if (!haveWindowsBuild()) GTEST_SKIP() << "no 64-bit Windows build given (BRUNAVEL_WIN64_BUILD)";
        if (!fs::exists(dll)) GTEST_SKIP() << "no brunavel.dll in " << BRUNAVEL_WIN64_BUILD;
    }
    std::vector<std::string> pluginArguments(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args{windowsPath(dll)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(WinePlugin, PictureOfAPresetMatchesTheLinuxOneButForTheLettering) {
    const fs::path preset = windowsBuild("presets/ambient-pads.fxp");
    const fs::path windows = renderFolder() / "windows-plugin-ambient-pads.png";
    const fs::path linux = renderFolder() / "linux-plugin-ambient-pads.png";
    WineHost host("plugin-editor-host.exe", pluginArguments({"--preset", windowsPath(preset)}));
    ASSERT_TRUE(host.screenshot(windows));
    const fs::path preview = fs::path(BRUNAVEL_BINARY_DIR) / "brunavel-editor";
    ASSERT_EQ(xtest::runTool({preview.string(), "--plugin", BRUNAVEL_PLUGIN_PATH, "-p", preset.string(),
                              "--screenshot", linux.string()}),
              0);
    const Picture w(windows), l(linux);
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(w.width(), l.width());
    ASSERT_EQ(w.height(), l.height());
    // The preset's slider positions are pictures too: the oscillators' and the Filter's.
    const std::vector<gui::CRect> pictures{{0, 0, 80, 30}, {34, 84, 78, 240}, {318, 62, 410, 195}, {590, 62, 680, 170}};
    for (const gui::CRect& area : pictures) EXPECT_EQ(w.differing(l, area, 8), 0) << area.left << "," << area.top;
    const gui::CRect all{0, 0, w.width(), w.height()};
    EXPECT_LT(w.differing(l, all, 48), all.width() * all.height() / 25);
}

TEST_F(WinePlugin, MouseInputAutomatesWhatItDoesOnLinux) {
    // The Linux plug-in's editor in a host window at the same place, given the same gestures.
    std::map<int, float> expected;
    {
        auto library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH);
        ASSERT_TRUE(library);
        auto plugin = host::PluginInstance::create(*library);
        ASSERT_TRUE(plugin);
        plugin->open();
        auto window = HostWindow::open(kWidth, kHeight, "Linux host", kHostX, kHostY);
        ASSERT_TRUE(window);
        ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window->id()))), 1);
        const auto idle = [&] {
            window->pump();
            plugin->dispatch(vst::effEditIdle);
        };
        xtest::idleFor(idle, std::chrono::milliseconds(300));
        for (const Gesture& g : kGestures) {
            g.onScreen();
            xtest::idleFor(idle, std::chrono::milliseconds(100));
        }
        plugin->dispatch(vst::effEditClose);
        expected = lastValues(plugin->automation());
    }
    ASSERT_FALSE(expected.empty());

    WineHost host("plugin-editor-host.exe", pluginArguments());
    ASSERT_TRUE(host.start());
    for (const Gesture& g : kGestures) g.onScreen();
    ASSERT_TRUE(captureWindow(renderFolder() / "windows-plugin-after-input.png", kWidth, kHeight));
    const Report report = host.quit();
    ASSERT_TRUE(report.complete);
    ASSERT_EQ(report.parameters.size(), expected.size());
    for (const auto& [index, value] : expected) {
        ASSERT_TRUE(report.parameters.count(index)) << index;
        EXPECT_NEAR(report.parameters.at(index), value, 1e-4) << index;
    }
}

TEST_F(WinePlugin, DroppedSampleLoadsAndAFolderOnlyGivesAMessage) {
    const fs::path kick = windowsBuild("sound/kick.wav");
    const fs::path folder = fs::temp_directory_path() / ("wine-plugin-folder-" + std::to_string(getpid()));
    fs::create_directories(folder);
    WineHost host("plugin-editor-host.exe", pluginArguments());
    ASSERT_TRUE(host.start());
    // The Sampler's second and third bands.
    EXPECT_TRUE(dropOn(host.window(), "file://" + kick.string() + "\r\n", {384, 300}).finished);
    EXPECT_TRUE(dropOn(host.window(), "file://" + folder.string() + "\r\n", {384, 350}).finished);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(captureWindow(renderFolder() / "windows-plugin-after-drops.png", kWidth, kHeight));
    const Report report = host.quit();
    fs::remove_all(folder);
    ASSERT_TRUE(report.complete);
    ASSERT_EQ(report.slots.count({0, 1}), 1u);
    EXPECT_EQ(report.slots.at({0, 1}).file, windowsPath(kick));
    EXPECT_EQ(report.slots.at({0, 1}).status, 0);
    ASSERT_EQ(report.slots.count({0, 2}), 1u);
    EXPECT_EQ(report.slots.at({0, 2}).file, windowsPath(folder));
    EXPECT_NE(report.slots.at({0, 2}).status, 0);
}

}  // namespace
