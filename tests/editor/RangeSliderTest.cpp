// Range pairs and single sliders driven through the frame's mouse and wheel input,
// with positions in pixels: the handle zones, the pair drag that never leaves 0..1,
// Shift for fine moves, the high member set before the low one.
#include <gtest/gtest.h>

#include <cmath>

#include "EditorTestKit.h"
#include "editor/EditorFrame.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/MouseButtons.h"

using editortest::Pictures;
using editortest::Recorder;
using gui::kLButton;
using gui::kShift;

namespace {

// The Synthesizer panel's first pair: the panel at (274, 46), the pair at (46, 17)
// in it, 90 x 8 tracks, 9-pixel handles, travel 81 pixels.
constexpr int kPanelX = 274;
constexpr int kPanelY = 46;
constexpr int kTrackX = kPanelX + 46;  // frame x of value 0's handle edge
constexpr int kLowY = kPanelY + 17 + 4;
constexpr int kHighY = kPanelY + 25 + 4;
constexpr float kTravel = 81.0f;

struct Pair : ::testing::Test {
    Pictures pictures;
    Recorder editor;
    EditorFrame frame{{0, 0, 790, 501}, nullptr};
    TitledPanel* panel = nullptr;
    RangeSlider* low = nullptr;
    RangeSlider* high = nullptr;
    ValueLabel* display = nullptr;

    void SetUp() override {
        panel = static_cast<TitledPanel*>(
            frame.addView(new TitledPanel({kPanelX, kPanelY, kPanelX + 218, kPanelY + 160}, pictures(133),
                                          "Synthesizer", {85, 142, 250}, 12)));
        low = static_cast<RangeSlider*>(
            panel->addView(new RangeSlider({46, 17, 136, 25}, &editor, 3, 46, 127, pictures(116), pictures(115))));
        high = static_cast<RangeSlider*>(
            panel->addView(new RangeSlider({46, 25, 136, 33}, &editor, 4, 46, 127, pictures(114), pictures(113))));
        low->setHighPartner(high);
        high->setLowPartner(low);
        display = low->createDisplay(high, 73, 100, true, "%", pictures(153), {90, 165, 255}, 10);
        panel->addView(display);
        setPair(0.2f, 0.8f);
    }
    void setPair(float lo, float hi) {
        low->setValue(lo);
        high->setValue(hi);
    }
    static int xAt(float x0) { return kTrackX + static_cast<int>(std::lround(x0 * kTravel)); }
};

TEST_F(Pair, HandleFractionIsTheHandleInValueUnits) { EXPECT_NEAR(low->getHandleFraction(), 9.0f / 81.0f, 1e-6f); }

// lo 0.2, hi 0.8: the pair moves together only between the low handle's right edge
// and a margin before the high handle.
TEST_F(Pair, HandleZonesDecideBetweenPairAndSingleMoves) {
    struct Case {
        const char* what;
        int y;
        float x0;
        bool pair;
    };
    const Case cases[] = {
        {"middle, pressed on the low member", kLowY, 0.5f, true},
        {"middle, pressed on the high member", kHighY, 0.5f, true},
        {"low handle's right edge zone", kLowY, 0.3f, false},
        {"margin before the high handle", kHighY, 0.77f, false},
        {"left of the low handle", kLowY, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPair(0.2f, 0.8f);
        RangeSlider* pressed = c.y == kLowY ? low : high;
        RangeSlider* other = pressed == low ? high : low;
        frame.mouseDown({xAt(c.x0), c.y}, kLButton);
        const float otherAtPress = other->getValue();
        const float pressedAtPress = pressed->getValue();
        frame.mouseMoved({xAt(c.x0) + 8, c.y}, kLButton);
        frame.mouseUp({xAt(c.x0) + 8, c.y}, 0);
        if (c.pair) {
            EXPECT_NEAR(low->getValue(), 0.2f + 8 / kTravel, 1e-5f);
            EXPECT_NEAR(high->getValue() - low->getValue(), 0.6f, 1e-5f);
        } else {
            EXPECT_EQ(other->getValue(), otherAtPress);
            EXPECT_NE(pressed->getValue(), pressedAtPress);
        }
    }
}

TEST_F(Pair, DragNeverLeavesZeroToOneAndStopsAtTheLastValidStep) {
    for (int member = 0; member < 2; ++member) {
        SCOPED_TRACE(member == 0 ? "pressed on low" : "pressed on high");
        setPair(0.2f, 0.8f);
        const int y = member == 0 ? kLowY : kHighY;
        const int start = xAt(0.5f);
        frame.mouseDown({start, y}, kLButton);
        float highest = 0.0f;
        for (int x = start; x <= start + 120; ++x) {
            frame.mouseMoved({x, y}, kLButton);
            EXPECT_LE(high->getValue(), 1.0f);
            EXPECT_NEAR(high->getValue() - low->getValue(), 0.6f, 1e-5f);
            highest = std::max(highest, high->getValue());
        }
        // The last step that fits: 16 pixels of 81 take the high value to 0.9975.
        EXPECT_NEAR(high->getValue(), 0.8f + 16 / kTravel, 1e-5f);
        EXPECT_NEAR(low->getValue(), 0.2f + 16 / kTravel, 1e-5f);
        EXPECT_GT(highest, 1.0f - 1 / kTravel);
        for (int x = start + 120; x >= start - 120; --x) {
            frame.mouseMoved({x, y}, kLButton);
            EXPECT_GE(low->getValue(), 0.0f);
        }
        EXPECT_NEAR(low->getValue(), 0.2f - 16 / kTravel, 1e-5f);
        // Back inside: the pair follows the mouse again, from the values at the press.
        frame.mouseUp({start + 4, y}, 0);
        EXPECT_NEAR(low->getValue(), 0.2f + 4 / kTravel, 1e-5f);
    }
}

TEST_F(Pair, ShiftMovesThePairByATenthFor81Pixels) {
    const int start = xAt(0.5f);
    frame.mouseDown({start, kLowY}, kLButton | kShift);
    frame.mouseMoved({start + 81, kLowY}, kLButton | kShift);
    frame.mouseUp({start + 81, kLowY}, kShift);
    EXPECT_NEAR(low->getValue(), 0.3f, 1e-5f);
    EXPECT_NEAR(high->getValue(), 0.9f, 1e-5f);
}

// Every step sets both members and reports the partner first, then the pressed one.
TEST_F(Pair, EveryStepReportsBothMembersAndUpdatesTheDisplay) {
    for (int y : {kLowY, kHighY}) {
        const int32_t pressed = y == kLowY ? 3 : 4;
        setPair(0.2f, 0.8f);
        editor.reports.clear();
        frame.mouseDown({xAt(0.5f), y}, kLButton);
        frame.mouseMoved({xAt(0.5f) + 10, y}, kLButton);
        frame.mouseUp({xAt(0.5f) + 10, y}, 0);
        ASSERT_EQ(editor.reports.size(), 4u);  // two steps (move and release), two reports each
        EXPECT_EQ(editor.reports[0].tag, 7 - pressed);
        EXPECT_EQ(editor.reports[1].tag, pressed);
        EXPECT_EQ(display->getText(), " 32 - 92 %");
    }
}

TEST_F(Pair, ValuesSetFromOutsideAreStoredUnclampedWithoutReports) {
    low->setValue(1.7f);
    EXPECT_EQ(low->getValue(), 1.7f);
    EXPECT_EQ(display->getText(), " 170 - 80 %");
    EXPECT_TRUE(editor.reports.empty());
    // Drawn at the right end of the track.
    EXPECT_EQ(low->handleRect().left, 127);
}

TEST_F(Pair, WheelMovesOnlyTheMemberUnderTheMouse) {
    frame.wheel({xAt(0.5f), kLowY}, 1.0f, 0);
    EXPECT_NEAR(low->getValue(), 0.3f, 1e-6f);
    EXPECT_EQ(high->getValue(), 0.8f);
    frame.wheel({xAt(0.5f), kHighY}, -1.0f, kShift);
    EXPECT_NEAR(high->getValue(), 0.79f, 1e-6f);
    EXPECT_NEAR(low->getValue(), 0.3f, 1e-6f);
}

// A single slider has no pair zone: a press in the middle of the track jumps there.
TEST(SingleSlider, BehavesLikeTheToolkitSlider) {
    Pictures pictures;
    Recorder editor;
    EditorFrame frame{{0, 0, 300, 100}, nullptr};
    auto* slider = static_cast<RangeSlider*>(
        frame.addView(new RangeSlider({50, 20, 140, 32}, &editor, 7, 50, 128, pictures(111), pictures(110))));
    slider->setValue(0.2f);
    frame.mouseDown({50 + 39 + 6, 25}, kLButton);  // the handle's centre lands on the mouse
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-6f);
    frame.mouseMoved({50 + 39 + 6 + 78, 25}, kLButton);
    frame.mouseUp({50 + 39 + 6 + 78, 25}, 0);
    EXPECT_EQ(slider->getValue(), 1.0f);
    ASSERT_FALSE(editor.reports.empty());
    EXPECT_EQ(editor.reports.back().tag, 7);
    frame.mouseDown({60, 25}, gui::kRButton);
    EXPECT_EQ(slider->getValue(), 1.0f);
}

}  // namespace
