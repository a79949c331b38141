// The editor's Windows side under Wine: its picture against the Linux one of the same
// state, mouse input through the Win32 window against the same input given to the
// toolkit directly, a file chosen in the Windows file dialog, and Explorer-style drops
// (Wine turns an XDND drop into WM_DROPFILES).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "WineHost.h"
#include "WineTestKit.h"
#include "editor/EditorTestKit.h"
#include "editor/InstrumentEditor.h"
#include "editor/TitledPanel.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"
#include "resources/EditorBitmaps.h"
#include "x11/XServer.h"

using namespace winetest;
namespace fs = std::filesystem;

namespace {

// The same editor over the same fake instrument, in this process, drawn by the Linux side.
struct ReferenceEditor {
    editortest::FakeInstrument instrument;
    InstrumentEditor editor{nullptr, &instrument, editorBitmaps()};
    ReferenceEditor() { editor.openOffscreen(); }
    gui::CFrame& frame() { return *editor.getFrame(); }
    gui::CRect samplerBand(int slot) {
        const gui::CRect panel = editor.panel(InstrumentEditor::sampler)->frameRect();
        const int top = panel.top + panel.height() * slot / 4;
        return {panel.left, top, panel.right, panel.top + panel.height() * (slot + 1) / 4};
    }
};

// The gesture given to the toolkit directly, as the window would deliver it.
void onFrame(const Gesture& g, ReferenceEditor& reference) {
    gui::CFrame& frame = reference.frame();
    switch (g.kind) {
    case Gesture::click:
        frame.mouseDown(g.at, gui::kLButton);
        frame.mouseUp(g.at, gui::kLButton);
        break;
    case Gesture::drag:
        frame.mouseDown(g.at, gui::kLButton);
        for (const gui::CPoint p : g.dragPath()) frame.mouseMoved(p, gui::kLButton);
        frame.mouseUp(g.to, gui::kLButton);
        break;
    case Gesture::wheelUp:
        for (int i = 0; i < g.times; ++i) frame.wheel(g.at, 1.0f, 0);
        break;
    }
    reference.editor.idle();
}

bool captureEditor(const fs::path& png) { return captureWindow(png, InstrumentEditor::kWidth, InstrumentEditor::kHeight); }

struct WineEditor : ::testing::Test {
    WineHost host{"editor-window-host.exe"};
    ReferenceEditor reference;
    fs::path folder = fs::temp_directory_path() / ("wine-editor-" + std::to_string(getpid()));

    void SetUp() override {
        if (std::string(BRUNAVEL_WIN64_BUILD).empty()) GTEST_SKIP() << "no 64-bit Windows build given (BRUNAVEL_WIN64_BUILD)";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    xtest::DropSource::Result drop(const std::string& uriList, gui::CPoint at) {
        return dropOn(host.window(), uriList, at);
    }
};

TEST_F(WineEditor, PictureMatchesTheLinuxOneButForTheLettering) {
    const fs::path windows = renderFolder() / "windows-screenshot.png";
    const fs::path linux = renderFolder() / "linux-screenshot.png";
    ASSERT_TRUE(host.screenshot(windows));
    ASSERT_TRUE(reference.editor.writeScreenshot(linux.string()));
    const Picture w(windows), l(linux);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(w.width(), InstrumentEditor::kWidth);
    ASSERT_EQ(w.height(), InstrumentEditor::kHeight);
    // Places without text: the logo with its lamp, the piano keys, the sliders of the
    // oscillators, a screw and the Sampler's step buttons are the same pictures.
    const std::vector<gui::CRect> pictures{
        {0, 0, 80, 30}, {34, 84, 78, 240}, {318, 62, 410, 195}, {4, 38, 22, 56}, {338, 256, 412, 270}};
    for (const gui::CRect& area : pictures) EXPECT_EQ(w.differing(l, area, 8), 0) << area.left << "," << area.top;
    // Text is set in another face: it may differ, but only a small part of the window holds any.
    const gui::CRect all{0, 0, w.width(), w.height()};
    EXPECT_LT(w.differing(l, all, 48), all.width() * all.height() / 25);
}

TEST_F(WineEditor, MouseInputReachesTheControlsAsOnTheToolkit) {
    ASSERT_TRUE(host.start());
    const std::vector<Gesture> gestures{
        {Gesture::click, {626, 16}},                   // show instrument 3
        {Gesture::drag, {85, 298}, {150, 301}},        // Rhythm: density
        {Gesture::drag, {593, 249}, {840, 255}},       // Chorus: mix, on past the window's right edge
        {Gesture::wheelUp, {640, 110}, {}, 2},         // Filter: tSweep, two notches up
    };
    for (const Gesture& g : gestures) {
        g.onScreen();
        onFrame(g, reference);
    }
    ASSERT_TRUE(captureEditor(renderFolder() / "windows-after-input.png"));
    const Report report = host.quit();
    ASSERT_TRUE(report.complete);
    EXPECT_EQ(report.shown, 2);
    EXPECT_EQ(report.shown, reference.editor.shownInstrument());
    std::map<int, float> expected;
    for (const auto& change : reference.instrument.automated) expected[change.index] = change.value;
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(report.parameters.size(), expected.size());
    for (const auto& [index, value] : expected) {
        ASSERT_TRUE(report.parameters.count(index)) << index;
        EXPECT_NEAR(report.parameters.at(index), value, 1e-4) << index;
    }
}

// Some hosts destroy their window, and ours with it, before they close the editor.
TEST(WineEditorTeardown, HostWindowDestroyedBeforeTheEditorClosesEndsCleanly) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no 64-bit Windows build given (BRUNAVEL_WIN64_BUILD)";
    WineHost host("editor-window-host.exe", {"--window-first"});
    ASSERT_TRUE(host.start());
    Gesture{Gesture::drag, {85, 298}, {150, 298}}.onScreen();
    const Report report = host.quit();
    EXPECT_TRUE(report.complete);
    EXPECT_FALSE(report.parameters.empty());
}

TEST_F(WineEditor, FileChosenInTheWindowsDialogLoadsIntoTheSlot) {
    const fs::path sample = folder / "snare.wav";
    std::ofstream(sample) << "RIFF";
    ASSERT_TRUE(host.start());
    Gesture{Gesture::click, {474, 249}}.onScreen();  // Sampler 1: load
    std::string dialog;
    for (int i = 0; i < 100 && dialog.empty(); ++i) {
        xtest::runTool({"xdotool", "search", "--name", "Sample for Instrument 1, Sampler 1"}, &dialog);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    dialog = dialog.substr(0, dialog.find('\n'));
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"type", "--delay", "20", windowsPath(sample)});
    // The first Return may only close the name field's completion list.
    std::string open = dialog;
    for (int i = 0; i < 5 && !open.empty(); ++i) {
        xdotool({"key", "--clearmodifiers", "Return"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xtest::runTool({"xdotool", "search", "--name", "Sample for Instrument 1, Sampler 1"}, &open);
    }
    EXPECT_TRUE(open.empty()) << "the dialog stayed open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(captureEditor(renderFolder() / "windows-after-dialog.png"));
    const Report report = host.quit();
    ASSERT_TRUE(report.complete);
    ASSERT_EQ(report.slots.count({0, 0}), 1u);
    EXPECT_EQ(report.slots.at({0, 0}).file, windowsPath(sample));
    EXPECT_EQ(report.slots.at({0, 0}).status, 0);
}

TEST_F(WineEditor, DroppedFilesLoadIntoTheSlotUnderThePointer) {
    const fs::path spaced = folder / "dir with space" / "My Sample \xc3\xa9#1.wav";
    const fs::path notAFile = folder / "a folder";
    fs::create_directories(spaced.parent_path());
    fs::create_directories(notAFile);
    std::ofstream(spaced) << "RIFF";
    ASSERT_TRUE(host.start());
    const auto middle = [&](int slot) {
        const gui::CRect band = reference.samplerBand(slot);
        return gui::CPoint{(band.left + band.right) / 2, (band.top + band.bottom) / 2};
    };
    const auto first = drop("file://" + folder.string() + "/dir%20with%20space/My%20Sample%20%C3%A9%231.wav\r\n",
                            middle(1));
    EXPECT_TRUE(first.finished);
    // A folder reaches the panel too, which says it could not load it.
    drop("file://" + notAFile.string() + "\r\n", middle(2));
    // Outside the Sampler nothing is loaded.
    drop("file://" + spaced.string() + "\r\n", {640, 110});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(captureEditor(renderFolder() / "windows-after-drops.png"));
    const Report report = host.quit();
    ASSERT_TRUE(report.complete);
    EXPECT_EQ(report.slots.size(), 2u);
    ASSERT_EQ(report.slots.count({0, 1}), 1u);
    EXPECT_EQ(report.slots.at({0, 1}).file, windowsPath(spaced));
    EXPECT_EQ(report.slots.at({0, 1}).status, 0);
    ASSERT_EQ(report.slots.count({0, 2}), 1u);
    EXPECT_EQ(report.slots.at({0, 2}).file, windowsPath(notAFile));
    EXPECT_NE(report.slots.at({0, 2}).status, 0);
}

}  // namespace
