// Mouse, wheel and drops reaching the right view with the right value, and only
// the dirty parts being redrawn; all off-screen.
#include <gtest/gtest.h>

#include <vector>

#include "TestPictures.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/MouseButtons.h"

using namespace gui;

namespace {

// Copies tag and value at the moment of the call, since the control's value goes on changing
// during a drag.
struct Recorder : CControlListener {
    struct Change {
        int32_t tag;
        float value;
    };
    std::vector<Change> changes;
    void valueChanged(CControl* control) override { changes.push_back({control->getTag(), control->getValue()}); }
};

// Offers itself as a drop target and keeps what arrives, so a test can check both the items and
// the coordinates it was given.
struct DropPanel : CViewContainer {
    using CViewContainer::CViewContainer;
    bool wantsDrop() const override { return true; }
    bool onDrop(const DropItems& items, CPoint where) override {
        dropped = items.items;
        at = where;
        return true;
    }
    std::vector<std::string> dropped;
    CPoint at;
};

// A frame with a panel at (100, 50) holding a slider whose 90-pixel track starts at
// x = 10 in the panel, with a 10-pixel handle: travel 80 pixels, from 110 to 190 in the frame.
struct SliderFrame : ::testing::Test {
    guitest::PictureTable pictures;
    BitmapResourceTable table;
    // Held here and declared before the frame, so they are destroyed after the slider that is
    // given bare pointers to them.
    std::unique_ptr<CBitmap> track, handle;
    Recorder recorder;
    CFrame frame{{0, 0, 300, 200}, nullptr};
    DropPanel* panel = nullptr;
    CHorizontalSlider* slider = nullptr;

    void SetUp() override {
        // A dark track and a light handle, so a single pixel tells where the handle is.
        pictures.add(1, guitest::bandsPng({{20, 20, 20}}, 90, 12), 90, 12);
        pictures.add(2, guitest::bandsPng({{250, 250, 250}}, 10, 12), 10, 12);
        table = pictures.table();
        track = std::make_unique<CBitmap>(table, 1);
        handle = std::make_unique<CBitmap>(table, 2);
        panel = static_cast<DropPanel*>(frame.addView(new DropPanel({100, 50, 250, 150})));
        slider = static_cast<CHorizontalSlider*>(
            panel->addView(new CHorizontalSlider({10, 20, 100, 32}, &recorder, 42, 10, 90, handle.get(), track.get())));
        // Uses up the dirty areas left by building the views, so that a test sees just the areas
        // it causes itself.
        frame.idle();
    }
    // Frame x of a slider value's handle centre.
    static int xOf(float v) { return 110 + static_cast<int>(v * 80) + 5; }
};

TEST_F(SliderFrame, ProgramValueRedrawsButDoesNotNotify) {
    EXPECT_TRUE(frame.idle().empty());
    slider->setValue(0.5f);
    const auto areas = frame.idle();
    ASSERT_EQ(areas.size(), 1u);
    // The slider's rectangle {10, 20, 100, 32} moved by the panel's origin (100, 50).
    EXPECT_EQ(areas[0], (CRect{110, 70, 200, 82}));
    EXPECT_TRUE(recorder.changes.empty());
    // The handle moved: its left edge is at 110 + 40.
    EXPECT_EQ(guitest::pixel(frame, 151, 75), (CColor{250, 250, 250}));
    // The handle covered this pixel before the move, so its old place must be repainted with the
    // track.
    EXPECT_EQ(guitest::pixel(frame, 112, 75), (CColor{20, 20, 20}));
    // Setting the value it already has must not mark the slider dirty.
    slider->setValue(0.5f);
    EXPECT_TRUE(frame.idle().empty());
}

TEST_F(SliderFrame, ClickJumpsDragFollowsAndContinuesOutside) {
    // x = 110 + 20 + 5 = 135. The press is beside the handle, which jumps so that its centre lies
    // under the mouse.
    frame.mouseDown({xOf(0.25f), 75}, kLButton);
    ASSERT_FALSE(recorder.changes.empty());
    EXPECT_EQ(recorder.changes.back().tag, 42);
    EXPECT_FLOAT_EQ(recorder.changes.back().value, 0.25f);
    // 20 pixels of the 80 pixel travel add 0.25. The y position is above the slider, so the drag
    // must go on without the mouse being over it.
    frame.mouseMoved({xOf(0.25f) + 20, 10}, kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    // Far outside the window: held at the end, then back in.
    frame.mouseMoved({900, -40}, kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // x = 127 is 8 pixels left of the press, so the value is 0.25 - 8 / 80 = 0.15. It is measured
    // from the press, and the long way beyond the end at x = 900 leaves no offset behind.
    frame.mouseMoved({xOf(0.25f) - 8, 300}, kLButton);
    frame.mouseUp({xOf(0.25f) - 8, 300}, kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.15f);
    EXPECT_FLOAT_EQ(recorder.changes.back().value, 0.15f);
    // After the release, motion reaches nobody.
    const auto count = recorder.changes.size();
    // The button flag is still set here, so the release itself must have ended the drag.
    frame.mouseMoved({xOf(0.9f), 75}, kLButton);
    EXPECT_EQ(recorder.changes.size(), count);
}

TEST_F(SliderFrame, PressOnHandleKeepsValueAndShiftDragsFinely) {
    slider->setValue(0.5f);
    frame.mouseDown({xOf(0.5f), 75}, kLButton | kShift);
    // The press landed on the handle, the value did not change, and so the listener hears nothing.
    EXPECT_TRUE(recorder.changes.empty());
    frame.mouseMoved({xOf(0.5f) + 80, 75}, kLButton | kShift);
    // 80 pixels would be the full travel, but shift divides the movement by ten: 0.5 + 0.1.
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-6);
    frame.mouseUp({xOf(0.5f) + 80, 75}, kLButton | kShift);
}

TEST_F(SliderFrame, ShiftPressedMidDragScalesOnlyTheMovesAfterIt) {
    slider->setValue(0.5f);
    frame.mouseDown({xOf(0.5f), 75}, kLButton);
    frame.mouseMoved({xOf(0.5f) + 8, 75}, kLButton);
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-6);
    frame.mouseMoved({xOf(0.5f) + 48, 75}, kLButton | kShift);
    // The first 8 pixels count in full, giving 0.6; the next 40 count a tenth, 40 / 80 / 10 =
    // 0.05. Scaling the whole distance from the press would make the value fall back to 0.56.
    EXPECT_NEAR(slider->getValue(), 0.65f, 1e-6);
    frame.mouseUp({xOf(0.5f) + 48, 75}, kLButton);
    // Releasing without shift must not reckon the distance anew, which at full scale would run to
    // the end of the track.
    EXPECT_NEAR(slider->getValue(), 0.65f, 1e-6);
}

TEST_F(SliderFrame, OtherButtonsDoNotMoveTheSlider) {
    frame.mouseDown({xOf(0.8f), 75}, kRButton);
    frame.mouseMoved({xOf(0.1f), 75}, kRButton);
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(SliderFrame, WheelStepsAndStopsAtTheEnds) {
    struct Case {
        float start;
        float steps;
        int buttons;
        float expected;
    };
    // One step is 0.1, or 0.01 with shift, and the result is held between 0 and 1: 0.95 + 0.1
    // gives 1.
    for (const Case& c : {Case{0.5f, 1, 0, 0.6f}, Case{0.5f, -2, 0, 0.3f}, Case{0.5f, 1, kShift, 0.51f},
                          Case{0.95f, 1, 0, 1.0f}, Case{0.05f, -1, 0, 0.0f}}) {
        slider->setValue(c.start);
        // setValue does not notify, so the single change expected below comes from the wheel.
        recorder.changes.clear();
        frame.wheel({xOf(0.0f), 72}, c.steps, c.buttons);
        EXPECT_NEAR(slider->getValue(), c.expected, 1e-6) << c.start << " " << c.steps;
        ASSERT_EQ(recorder.changes.size(), 1u);
    }
    // The wheel over the panel but off the slider changes nothing.
    recorder.changes.clear();
    frame.wheel({105, 140}, 1, 0);
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(SliderFrame, DropReachesTheTargetInItsParentsCoordinates) {
    EXPECT_TRUE(frame.acceptsDropAt({120, 60}));
    EXPECT_FALSE(frame.acceptsDropAt({20, 60}));
    EXPECT_TRUE(frame.drop({DropItems::kFilePaths, {"/tmp/a.wav"}}, {130, 90}));
    EXPECT_EQ(panel->dropped, std::vector<std::string>{"/tmp/a.wav"});
    // The point stays (130, 90) because the panel's parent is the frame; in the panel's own
    // coordinates it would be (30, 40).
    EXPECT_EQ(panel->at, (CPoint{130, 90}));
    EXPECT_FALSE(frame.drop({DropItems::kFilePaths, {"/tmp/b.wav"}}, {20, 60}));
}

TEST_F(SliderFrame, ModalViewTakesTheMouseAndDrops) {
    // Covers the whole frame, so the points used next would reach the slider and the panel if the
    // modal view were not in the way.
    frame.setModalView(new CView({0, 0, 300, 200}));
    frame.mouseDown({xOf(0.8f), 75}, kLButton);
    frame.wheel({xOf(0.8f), 75}, 1, 0);
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_FALSE(frame.acceptsDropAt({120, 60}));
    frame.setModalView(nullptr);
    frame.mouseDown({xOf(0.8f), 75}, kLButton);
    EXPECT_EQ(recorder.changes.size(), 1u);
}

TEST_F(SliderFrame, RemovingTheTrackedViewEndsTheDrag) {
    frame.mouseDown({xOf(0.2f), 75}, kLButton);
    // Removes the slider's parent, not the slider, so the frame must notice that the view it
    // tracks lies inside the removed one. The fixture's panel and slider pointers must not be used
    // from here on.
    frame.removeView(panel);
    frame.mouseMoved({xOf(0.9f), 75}, kLButton);  // must not touch the dead slider
    frame.mouseUp({xOf(0.9f), 75}, 0);
    const auto areas = frame.idle();
    ASSERT_EQ(areas.size(), 1u);
    // The press had also made the slider dirty, but its area lies within the panel's and is merged
    // into it.
    EXPECT_EQ(areas[0], (CRect{100, 50, 250, 150}));
}

TEST_F(SliderFrame, SeparateDirtyViewsAreRedrawnApart) {
    auto* other = panel->addView(new CView({10, 80, 20, 90}));
    // Clears the area caused by adding the view, which would otherwise be counted below.
    frame.idle();
    slider->setValue(0.7f);
    other->invalid();
    // In the frame the slider ends at y = 82 and the other view starts at y = 130, so the two
    // areas must not be joined into one that repaints the gap.
    EXPECT_EQ(frame.idle().size(), 2u);
}

}  // namespace
