// Real X input from xdotool reaching the right control with the right value.
#include <gtest/gtest.h>

#include "TestEditor.h"
#include "XServer.h"

using namespace xtest;

namespace {

struct Mouse : ::testing::Test {
    TestEditor editor;
    void SetUp() override { ASSERT_TRUE(editor.openInHost()); }
    void TearDown() override { editor.closeHost(); }
    // A failed ASSERT here leaves only this helper; the test records the failure and goes on.
    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(runTool(args), 0);
    }
    // count is the total since the editor was created, not the number of new changes, because the
    // tests do not clear the list.
    bool idleUntilChanges(size_t count) {
        return idleUntil([&] { editor.idle(); }, [&] { return editor.changes.size() >= count; });
    }
    static std::string at(int v) { return std::to_string(v); }
};

TEST_F(Mouse, ClickReachesTheSliderUnderIt) {
    xdotool({"mousemove", at(sliderRootX(0.3f)), at(sliderRootY(2)), "click", "1"});
    ASSERT_TRUE(idleUntilChanges(1));
    EXPECT_EQ(editor.changes[0].tag, 2);
    EXPECT_NEAR(editor.changes[0].value, 0.3f, 1e-6);
    // The neighbouring slider still has its starting value.
    EXPECT_EQ(editor.value(1), 0.0f);
}

TEST_F(Mouse, DragLeavesTheWindowAndComesBack) {
    xdotool({"mousemove", at(sliderRootX(0.2f)), at(sliderRootY(1)), "mousedown", "1"});
    // The press alone already sets the value, before any movement.
    ASSERT_TRUE(idleUntilChanges(1));
    EXPECT_NEAR(editor.value(1), 0.2f, 1e-6);
    // Far right and below, outside the editor and the host window: the drag goes on.
    xdotool({"mousemove", "900", "700"});
    // Past the right end the value stops at exactly 1.0, hence the plain comparison.
    ASSERT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return editor.value(1) == 1.0f; }));
    // Only x matters to the slider during the drag: y is 5, far from its row, and the value still
    // follows to 0.6.
    xdotool({"mousemove", at(sliderRootX(0.6f)), "5"});
    ASSERT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return std::abs(editor.value(1) - 0.6f) < 1e-6; }));
    xdotool({"mouseup", "1"});
    // Lets the release be handled before the count is taken, so a late change is not mistaken for
    // one caused by the next move.
    idleFor([&] { editor.idle(); }, std::chrono::milliseconds(50));
    // Released: moving on changes nothing, and the other slider never moved.
    const size_t count = editor.changes.size();
    xdotool({"mousemove", at(sliderRootX(0.9f)), at(sliderRootY(1))});
    idleFor([&] { editor.idle(); }, std::chrono::milliseconds(100));
    EXPECT_EQ(editor.changes.size(), count);
    EXPECT_NEAR(editor.value(1), 0.6f, 1e-6);
    EXPECT_EQ(editor.value(2), 0.0f);
    for (const auto& change : editor.changes) EXPECT_EQ(change.tag, 1);
}

TEST_F(Mouse, ShiftDragMovesTenTimesFiner) {
    xdotool({"mousemove", at(sliderRootX(0.5f)), at(sliderRootY(1)), "mousedown", "1"});
    ASSERT_TRUE(idleUntilChanges(1));
    // Fifty pixels would move the value by 0.5 on a slider with 100 pixels of travel; with shift
    // it is a tenth, so 0.5 becomes 0.55.
    xdotool({"keydown", "shift", "mousemove", at(sliderRootX(0.5f) + 50), at(sliderRootY(1))});
    // The button goes up before shift does, so the drag ends while still in fine mode.
    xdotool({"mouseup", "1", "keyup", "shift"});
    ASSERT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return std::abs(editor.value(1) - 0.55f) < 1e-5; }));
}

TEST_F(Mouse, WheelStepsTheControlUnderThePointer) {
    xdotool({"mousemove", at(sliderRootX(0.5f)), at(sliderRootY(2)), "click", "4"});
    ASSERT_TRUE(idleUntilChanges(1));
    EXPECT_EQ(editor.changes[0].tag, 2);
    // The wheel steps from the current value and ignores where on the slider the pointer is: 0
    // becomes 0.1 although the pointer stands at 0.5.
    EXPECT_NEAR(editor.changes[0].value, 0.1f, 1e-6);
    // Button 4 is wheel up and button 5 wheel down: 0.1 + 0.1 + 0.1 - 0.1 gives 0.2.
    xdotool({"click", "4", "click", "4", "click", "5"});
    // Four counts the first click's change plus these three.
    ASSERT_TRUE(idleUntilChanges(4));
    EXPECT_NEAR(editor.value(2), 0.2f, 1e-6);
    EXPECT_EQ(editor.value(1), 0.0f);
}

}  // namespace
