// Opening and closing editors the ways hosts do, under a real X server: nothing
// crashes, nothing is printed by an X error handler, and no window is left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestEditor.h"
#include "XServer.h"
#include "platform/gui/CFrame.h"

using namespace xtest;

namespace {

bool hasChildWindow(HostWindow& host) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(host.connection(), xcb_query_tree(host.connection(), host.id()), nullptr);
    const bool found = tree && tree->children_len == 1;
    std::free(tree);
    return found;
}

TEST(Lifecycle, TwoEditorsInOneProcessEachGetTheirOwnClicks) {
    const auto before = allWindows();
    {
        TestEditor first, second;
        ASSERT_TRUE(first.openInHost());
        // The second host window sits at the same place: raise order decides, so move it.
        ASSERT_TRUE(second.openInHost());
        const uint32_t position[] = {500, 400};
        xcb_configure_window(second.host()->connection(), second.host()->id(),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        second.host()->sync();
        auto idleBoth = [&] {
            first.idle();
            second.idle();
        };
        ASSERT_EQ(runTool({"xdotool", "mousemove", std::to_string(sliderRootX(0.4f)), std::to_string(sliderRootY(1)),
                           "click", "1"}),
                  0);
        ASSERT_EQ(runTool({"xdotool", "mousemove", std::to_string(500 + 100 + 70), std::to_string(400 + 55), "click",
                           "1"}),
                  0);
        ASSERT_TRUE(idleUntil(idleBoth, [&] { return !first.changes.empty() && !second.changes.empty(); }));
        EXPECT_NEAR(first.value(1), 0.4f, 1e-6);
        EXPECT_NEAR(second.value(1), 0.7f, 1e-6);
        // Closing one leaves the other working.
        first.closeHost();
        ASSERT_EQ(runTool({"xdotool", "click", "4"}), 0);
        ASSERT_TRUE(idleUntil(idleBoth, [&] { return second.changes.size() >= 2; }));
        EXPECT_NEAR(second.value(1), 0.8f, 1e-6);
        second.closeHost();
    }
    EXPECT_EQ(allWindows(), before);
}

TEST(Lifecycle, OpenCloseOpenRebuildsTheWindow) {
    const auto before = allWindows();
    TestEditor editor;
    auto host = HostWindow::open(400, 300, "host", kHostX, kHostY);
    ASSERT_TRUE(host);
    void* parent = reinterpret_cast<void*>(uintptr_t(host->id()));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(editor.open(parent)) << round;
        editor.idle();
        EXPECT_TRUE(hasChildWindow(*host)) << round;
        editor.close();
        EXPECT_FALSE(hasChildWindow(*host)) << round;
    }
    // Open while open closes the first window: still one child.
    ASSERT_TRUE(editor.open(parent));
    ASSERT_TRUE(editor.open(parent));
    EXPECT_TRUE(hasChildWindow(*host));
    editor.close();
    host.reset();
    EXPECT_EQ(allWindows(), before);
}

TEST(Lifecycle, ParentDestroyedBeforeCloseIsSurvived) {
    const auto before = allWindows();
    TestEditor editor;
    ASSERT_TRUE(editor.openInHost());
    editor.idle();
    editor.host()->destroy();
    // Idle keeps working on the lost window: redraws and events go nowhere.
    editor.getFrame()->invalid();
    EXPECT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return !editor.isShowing(); }));
    EXPECT_NE(editor.getFrame(), nullptr);
    editor.closeHost();
    EXPECT_EQ(allWindows(), before);
}

TEST(Lifecycle, BrokenConnectionIsSurvived) {
    TestEditor editor;
    ASSERT_TRUE(editor.openInHost());
    editor.idle();
    xcb_connection_t* c = editor.host()->connection();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, editor.host()->id()), nullptr);
    ASSERT_TRUE(tree && tree->children_len == 1);
    const std::string child = std::to_string(xcb_query_tree_children(tree)[0]);
    std::free(tree);
    // The server drops the editor's connection, as when a display goes away.
    ASSERT_EQ(runTool({"xkill", "-id", child}), 0);
    EXPECT_TRUE(editor.isShowing());
    editor.getFrame()->invalid();
    EXPECT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return !editor.isShowing(); }));
    editor.closeHost();
    // A new connection opens a new window.
    ASSERT_TRUE(editor.openInHost());
    editor.closeHost();
}

TEST(Lifecycle, BadParentIsRefusedQuietly) {
    TestEditor editor;
    EXPECT_FALSE(editor.open(reinterpret_cast<void*>(uintptr_t(0x7ffff00))));
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_FALSE(editor.open(nullptr));
    editor.idle();
}

TEST(Lifecycle, IdleAndCloseWithoutAWindowDoNothing) {
    TestEditor editor;
    editor.idle();
    editor.close();
    editor.idle();
    EXPECT_EQ(editor.getFrame(), nullptr);
}

}  // namespace
