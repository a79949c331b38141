// The plug-in's editor through the VST 2.x binary interface, and the preview host
// program, under a real X server and without one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "HostWindow.h"
#include "XServer.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

using namespace xtest;

namespace {

// Loads the plug-in binary afresh for each fixture test and drives its editor through dispatch
// opcodes alone, judging the result by return values, by the child count of a HostWindow and by
// the list of windows on the server. Tests that need no display take DISPLAY out of the
// environment and put it back at their end, because the variable belongs to the whole process and
// later tests and the programs they start read it. The last test does without the fixture and
// judges the preview program by exit status, output and the file it writes.
constexpr int32_t kScreenshotCall = vst::fourCC('B', 'r', 'S', 'h');

struct PluginEditor : ::testing::Test {
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::PluginInstance> plugin;
    void SetUp() override {
        std::string error;
        library = host::PluginLibrary::load(BRUNAVEL_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
        plugin = host::PluginInstance::create(*library);
        ASSERT_TRUE(plugin);
        plugin->open();
    }
    // The instance goes before the library, because its code lives there. GoogleTest runs this
    // even when an ASSERT in SetUp failed, and resetting a null pointer does nothing.
    void TearDown() override {
        plugin.reset();
        library.reset();
    }
    bool open(uint32_t parent) {
        // The X window id itself travels as the pointer's value; widening it through uintptr_t
        // first avoids a cast between integers and pointers of different size.
        return plugin->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))) == 1;
    }
    // Asks the server over the host's own connection. A failed query gives -1, so a vanished
    // window cannot pass for one with 0 children.
    static int children(HostWindow& host) {
        auto* tree = xcb_query_tree_reply(host.connection(), xcb_query_tree(host.connection(), host.id()), nullptr);
        const int count = tree ? tree->children_len : -1;
        std::free(tree);
        return count;
    }
    // The process id in the name keeps test programs running at the same time from writing to each
    // other's file.
    static std::string tempPng(const char* name) {
        return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".png"))
            .string();
    }
};

TEST_F(PluginEditor, RectIsKnownBeforeOpenAndHostsAreOfferedTheWindow) {
    vst::ERect* rect = nullptr;
    // The plug-in answers by storing the address of its own rectangle in rect, so a pointer to the
    // pointer is passed and nothing is freed here.
    ASSERT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 790);
    EXPECT_EQ(rect->bottom - rect->top, 501);
    EXPECT_TRUE(plugin->effect()->flags & vst::effFlagsHasEditor);
}

TEST_F(PluginEditor, OpensAChildOfTheHostWindowAndClosesIt) {
    // The baseline for the last check. The inner block ends the host window's life before the list
    // is taken again, so what remains then would be a leftover of the editor.
    const auto before = allWindows();
    {
        auto host = HostWindow::open(790, 501, "host");
        ASSERT_TRUE(host);
        // The second round shows that a closed editor can be opened again in the same parent.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(open(host->id())) << round;
            for (int i = 0; i < 3; ++i) plugin->dispatch(vst::effEditIdle);
            EXPECT_EQ(children(*host), 1);
            plugin->dispatch(vst::effEditClose);
            EXPECT_EQ(children(*host), 0);
        }
        // Opened twice without a close: still one window.
        ASSERT_TRUE(open(host->id()));
        ASSERT_TRUE(open(host->id()));
        plugin->dispatch(vst::effEditIdle);
        EXPECT_EQ(children(*host), 1);
        plugin->dispatch(vst::effEditClose);
        EXPECT_EQ(children(*host), 0);
        // The host destroys its window first, then closes the editor.
        ASSERT_TRUE(open(host->id()));
        // Destroying a window on an X server destroys its children too, so the idle and close
        // calls that follow reach an editor whose window no longer exists. They pass by not
        // crashing, and so does the idle after the close.
        host->destroy();
        for (int i = 0; i < 3; ++i) plugin->dispatch(vst::effEditIdle);
        plugin->dispatch(vst::effEditClose);
        plugin->dispatch(vst::effEditIdle);
    }
    EXPECT_EQ(allWindows(), before);
}

TEST_F(PluginEditor, BadParentOrNoDisplayRefusesToOpen) {
    // Neither number names a window: the first is an id no client is expected to have made, and 0
    // is X's None.
    EXPECT_FALSE(open(0x7ffff00));
    EXPECT_FALSE(open(0));
    // Copied into a string, since the pointer from getenv need not survive unsetenv.
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    auto host = HostWindow::open(790, 501, "host");
    EXPECT_FALSE(host);
    EXPECT_FALSE(open(0x200000));
    // Idle and close must also be harmless for an editor that never opened.
    plugin->dispatch(vst::effEditIdle);
    plugin->dispatch(vst::effEditClose);
    setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(PluginEditor, ScreenshotNeedsNoDisplay) {
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    const std::string path = tempPng("plugin-shot");
    // The vendor call takes its own code as index and the file path as pointer; a null path is
    // answered with 0.
    ASSERT_EQ(plugin->dispatch(vst::effVendorSpecific, kScreenshotCall, 0, const_cast<char*>(path.c_str())), 1);
    EXPECT_EQ(plugin->dispatch(vst::effVendorSpecific, kScreenshotCall, 0, nullptr), 0);
    setenv("DISPLAY", display.c_str(), 1);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even for a missing or broken file, so only the status tells
    // whether the PNG could be read.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 790);
    EXPECT_EQ(cairo_image_surface_get_height(png), 501);
    cairo_surface_destroy(png);
    std::filesystem::remove(path);
}

TEST(PreviewHost, RunsTheEditorWithATransportAndWritesScreenshots) {
    const std::string program = std::string(BRUNAVEL_BINARY_DIR) + "/brunavel-editor";
    std::string out;
    EXPECT_EQ(runTool({program, "--seconds", "1", "--tempo", "140"}, &out), 0);
    EXPECT_NE(out.find("editor open"), std::string::npos) << out;
    EXPECT_EQ(runTool({program, "--stop", "--seconds", "0.2"}), 0);
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    const std::string path = (std::filesystem::temp_directory_path() / "preview-shot.png").string();
    EXPECT_EQ(runTool({program, "--screenshot", path}), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    const std::string preset = std::string(BRUNAVEL_BINARY_DIR) + "/presets/ensemble.fxp";
    EXPECT_EQ(runTool({program, "-p", preset, "--screenshot", path}), 0);
    // The screenshot written just before serves as the bad preset, which is why the file is
    // removed only after this run.
    EXPECT_EQ(runTool({program, "-p", path, "--screenshot", path}), 2);  // a PNG is no preset
    std::filesystem::remove(path);
    EXPECT_EQ(runTool({program, "--seconds", "1"}), 2);  // no display: a message and status 2
    EXPECT_EQ(runTool({program, "--tempo", "fast"}), 2);
    setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
