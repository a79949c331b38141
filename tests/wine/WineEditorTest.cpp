// The editor's Windows side under Wine: its picture against the Linux one of the same
// state, mouse input through the Win32 window against the same input given to the
// toolkit directly, a file chosen in the Windows file dialog, and Explorer-style drops
// (Wine turns an XDND drop into WM_DROPFILES).
#include <gtest/gtest.h>

#include <cairo.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "WineHost.h"
#include "editor/EditorTestKit.h"
#include "editor/InstrumentEditor.h"
#include "editor/TitledPanel.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"
#include "resources/EditorBitmaps.h"
#include "x11/DropSource.h"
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

struct Picture {
    explicit Picture(const fs::path& png) : surface(cairo_image_surface_create_from_png(png.c_str())) {
        cairo_surface_flush(surface);
    }
    ~Picture() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // The largest difference of one colour channel at (x, y).
    int difference(const Picture& other, int x, int y) const {
        auto at = [&](const Picture& p) {
            const auto* row = cairo_image_surface_get_data(p.surface) + y * cairo_image_surface_get_stride(p.surface);
            return reinterpret_cast<const uint32_t*>(row)[x];
        };
        const uint32_t a = at(*this), b = at(other);
        int most = 0;
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        return most;
    }
    // How many pixels of area differ by more than tolerance in some channel.
    int differing(const Picture& other, const gui::CRect& area, int tolerance) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += difference(other, x, y) > tolerance;
        return count;
    }
    cairo_surface_t* surface;
};

fs::path renderFolder() {
    const fs::path folder = fs::path(BRUNAVEL_BINARY_DIR) / "wine-renders";
    fs::create_directories(folder);
    return folder;
}

// What the screen shows of the host's window, as a PNG.
bool captureWindow(const fs::path& png) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = InstrumentEditor::kWidth, h = InstrumentEditor::kHeight;
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, kHostX, kHostY, w, h, ~0u), nullptr);
    bool written = false;
    if (image) {
        cairo_surface_t* out = cairo_image_surface_create_for_data(xcb_get_image_data(image), CAIRO_FORMAT_RGB24, w, h,
                                                                   w * 4);
        written = cairo_surface_write_to_png(out, png.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(out);
        std::free(image);
    }
    xcb_disconnect(c);
    return written;
}

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    xtest::runTool(all);
}

std::string root(int frameCoordinate, int origin) { return std::to_string(frameCoordinate + origin); }

// One thing a musician does with the mouse, in frame coordinates.
struct Gesture {
    enum Kind { click, drag, wheelUp } kind;
    gui::CPoint at;
    gui::CPoint to{};  // where a drag ends
    int times = 1;     // wheel notches

    void onScreen() const {
        const auto move = [](gui::CPoint p) { xdotool({"mousemove", root(p.x, kHostX), root(p.y, kHostY)}); };
        move(at);
        switch (kind) {
        case click:
            xdotool({"click", "1"});
            break;
        case drag:
            xdotool({"mousedown", "1"});
            for (int step = 1; step <= 4; ++step)
                move({at.x + (to.x - at.x) * step / 4, at.y + (to.y - at.y) * step / 4});
            xdotool({"mouseup", "1"});
            break;
        case wheelUp:
            for (int i = 0; i < times; ++i) xdotool({"click", "4"});
            break;
        }
        // Wine reads the X events on its own; give it a moment before the next gesture.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    void onFrame(ReferenceEditor& reference) const {
        gui::CFrame& frame = reference.frame();
        switch (kind) {
        case click:
            frame.mouseDown(at, gui::kLButton);
            frame.mouseUp(at, gui::kLButton);
            break;
        case drag:
            frame.mouseDown(at, gui::kLButton);
            for (int step = 1; step <= 4; ++step)
                frame.mouseMoved({at.x + (to.x - at.x) * step / 4, at.y + (to.y - at.y) * step / 4}, gui::kLButton);
            frame.mouseUp(to, gui::kLButton);
            break;
        case wheelUp:
            for (int i = 0; i < times; ++i) frame.wheel(at, 1.0f, 0);
            break;
        }
        reference.editor.idle();
    }
};

struct WineEditor : ::testing::Test {
    WineHost host;
    ReferenceEditor reference;
    fs::path folder = fs::temp_directory_path() / ("wine-editor-" + std::to_string(getpid()));

    void SetUp() override {
        if (std::string(BRUNAVEL_WIN64_BUILD).empty()) GTEST_SKIP() << "no 64-bit Windows build given (BRUNAVEL_WIN64_BUILD)";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Drops a text/uri-list on the host's window at a frame point.
    xtest::DropSource::Result drop(const std::string& uriList, gui::CPoint at) {
        xtest::DropSource source;
        const auto target = static_cast<xcb_window_t>(std::stoul(host.window()));
        return source.drop(target, false, kHostX + at.x, kHostY + at.y, uriList,
                           [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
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
        g.onFrame(reference);
    }
    ASSERT_TRUE(captureWindow(renderFolder() / "windows-after-input.png"));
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
    ASSERT_TRUE(captureWindow(renderFolder() / "windows-after-dialog.png"));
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
    ASSERT_TRUE(captureWindow(renderFolder() / "windows-after-drops.png"));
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
