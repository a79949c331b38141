// Bitmap buttons and button groups driven through the frame's mouse input.
#include <gtest/gtest.h>

#include <limits>

#include "EditorTestKit.h"
#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/EditorFrame.h"
#include "platform/gui/MouseButtons.h"

using editortest::Pictures;
using editortest::Recorder;
using gui::kLButton;

namespace {

// The frame is declared last and so destroyed first, while the recorder and pictures its buttons
// were given still exist.
struct Buttons : ::testing::Test {
    Pictures pictures;
    Recorder editor;
    EditorFrame frame{{0, 0, 300, 100}, nullptr};

    // Passing 0 for onPicture builds a button without a pressed picture, which changes when a
    // momentary button reports. The returned pointer is only for inspection; the view has been
    // handed to the frame.
    BitmapButton* add(bool toggle, float value, int onPicture = 119) {
        return static_cast<BitmapButton*>(frame.addView(new BitmapButton(
            {20, 20, 33, 30}, &editor, 10015, pictures(117), onPicture ? pictures(onPicture) : nullptr, toggle, value)));
    }
    // The default point lies inside the rectangle that add uses, 20 to 33 across and 20 to 30
    // down.
    void click(int x = 25, int y = 25) {
        frame.mouseDown({x, y}, kLButton);
        frame.mouseUp({x, y}, 0);
    }
    std::vector<float> reportedValues() const {
        std::vector<float> values;
        for (const auto& r : editor.reports) values.push_back(r.value);
        return values;
    }
};

// The value given at construction picks the behaviour. With -0.5 the button is bound, and three
// clicks report its new state as 1, 0, 1. With 2.0 the state flips in the same way, but each
// report carries 2.0.
TEST_F(Buttons, ToggleReports) {
    struct Case {
        const char* what;
        float value;
        std::vector<float> reports;
        std::vector<bool> states;
    };
    const Case cases[] = {
        {"bound: 1.0, then 0.0", -0.5f, {1.0f, 0.0f, 1.0f}, {true, false, true}},
        {"unbound keeps its value whatever its state", 2.0f, {2.0f, 2.0f, 2.0f}, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's button occupies the same rectangle, so it must go before the next
        // one is added and clicked.
        frame.removeAll();
        editor.reports.clear();
        BitmapButton* button = add(true, c.value);
        std::vector<bool> states;
        for (int i = 0; i < 3; ++i) {
            click();
            states.push_back(button->getState());
        }
        EXPECT_EQ(reportedValues(), c.reports);
        EXPECT_EQ(states, c.states);
    }
}

// The release lands far outside the button and still reaches it, so the frame must keep sending
// mouse input to the view that was pressed.
TEST_F(Buttons, MomentaryReportsOnReleaseWhereverTheMouseIs) {
    BitmapButton* button = add(false, 3.0f);
    frame.mouseDown({25, 25}, kLButton);
    EXPECT_TRUE(button->getState());  // shown pressed
    EXPECT_TRUE(editor.reports.empty());
    frame.mouseMoved({250, 90}, kLButton);
    frame.mouseUp({250, 90}, 0);
    EXPECT_FALSE(button->getState());
    EXPECT_EQ(reportedValues(), std::vector<float>{3.0f});
}

// With no pressed picture to show, the report comes on the press itself, and the release must not
// add a second one.
TEST_F(Buttons, MomentaryWithoutOnPictureReportsAtOnceUnpressed) {
    BitmapButton* button = add(false, 1.0f, 0);
    frame.mouseDown({25, 25}, kLButton);
    EXPECT_FALSE(button->getState());
    EXPECT_EQ(reportedValues(), std::vector<float>{1.0f});
    frame.mouseUp({25, 25}, 0);
    EXPECT_EQ(editor.reports.size(), 1u);
}

TEST_F(Buttons, OtherMouseButtonsDoNothing) {
    BitmapButton* button = add(true, -0.5f);
    frame.mouseDown({25, 25}, gui::kRButton);
    frame.mouseUp({25, 25}, 0);
    EXPECT_FALSE(button->getState());
    EXPECT_TRUE(editor.reports.empty());
}

// The threshold is inclusive: 0.5 switches on and 0.49 off. A bound button stores only 0 or 1, so
// 1.7 becomes 1.0, and NaN ends up off. Setting a value from code sends no report, unlike a click.
TEST_F(Buttons, SetValueOnlyMovesBoundButtons) {
    struct Case {
        float value;
        bool boundState;
        float boundValue;
    };
    const Case cases[] = {{0.5f, true, 1.0f}, {0.49f, false, 0.0f}, {1.7f, true, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), false, 0.0f}};
    BitmapButton* bound = add(true, -0.5f);
    auto* unbound = static_cast<BitmapButton*>(
        frame.addView(new BitmapButton({40, 20, 53, 30}, &editor, 10015, pictures(117), pictures(119), true, 2.0f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bound->setValue(c.value);
        unbound->setValue(c.value);
        EXPECT_EQ(bound->getState(), c.boundState);
        EXPECT_EQ(bound->getValue(), c.boundValue);
        EXPECT_FALSE(unbound->getState());
        EXPECT_EQ(unbound->getValue(), 2.0f);
    }
    EXPECT_TRUE(editor.reports.empty());
}

TEST_F(Buttons, PicturesFollowStateAndHighlight) {
    BitmapButton* button = add(true, 0.0f);
    // The button's whole picture as drawn.
    auto centre = [&] {
        // Idle runs first so that state changes are drawn before pixels are read. Right and bottom
        // edges are exclusive, which gives 13 * 10 = 130 pixels.
        frame.idle();
        std::vector<gui::CColor> shown;
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 33; ++x) shown.push_back(editortest::pixel(frame, x, y));
        return shown;
    };
    const auto off = centre();
    button->setState(true);
    const auto on = centre();
    EXPECT_NE(on, off);
    button->setHighlight(true);  // no highlight pictures: nothing changes
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(centre(), on);
    button->setHighlightBitmaps(pictures(124), pictures(125));
    // The earlier request was refused and not remembered, so the highlight has to be asked for
    // again once its pictures exist.
    button->setHighlight(true);
    const auto highlightedOn = centre();
    EXPECT_NE(highlightedOn, on);
    button->setState(false);
    // The highlight survives the state change, so the button must not look like the plain off
    // picture.
    EXPECT_NE(centre(), off);
    EXPECT_TRUE(editor.reports.empty());
}

TEST(ButtonGroup, CreatesARowAndSelectsByValue) {
    Pictures pictures;
    Recorder editor;
    EditorFrame frame{{0, 0, 300, 100}, nullptr};
    ButtonGroup group(&frame, 12, &editor, 10016);
    // Each button is 6 wide and 8 high and there is no gap, so the row ends at 66 + 12 * 6 = 138.
    // Buttons take their index as value.
    group.createButtons(66, 35, 0, 0, pictures(147), pictures(148), true);
    ASSERT_EQ(group.size(), 12);
    EXPECT_EQ(group.button(0)->getViewSize(), (gui::CRect{66, 35, 72, 43}));
    EXPECT_EQ(group.maxRight(), 138);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(group.button(i)->getValue(), static_cast<float>(i));

    // A click reports to the editor, not to the group; the editor then selects.
    frame.mouseDown({66 + 6 * 9 + 2, 38}, kLButton);
    frame.mouseUp({66 + 6 * 9 + 2, 38}, 0);
    ASSERT_EQ(editor.reports.size(), 1u);
    EXPECT_EQ(editor.reports[0].tag, 10016);
    EXPECT_EQ(editor.reports[0].value, 9.0f);

    group.selectValue(6.0f);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(group.button(i)->getState(), i == 6) << i;
    // No button has the value 13, so the whole row goes off, yet the group still remembers 13 as
    // its selection.
    group.select(10016, 13.0f);
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(group.button(i)->getState()) << i;
    EXPECT_EQ(group.selectedValue(), 13.0f);
    group.selectValue(2.0f);
    group.select(10017, 5.0f);  // another group's tag: remembered, nothing switched
    EXPECT_EQ(group.selectedValue(), 5.0f);
    EXPECT_TRUE(group.button(2)->getState());
}

// A group created for two buttons takes the first two and refuses the third, and the frame's view
// count shows that the refused one was not added there either.
TEST(ButtonGroup, AddButtonStopsAtItsCapacityAndVertical) {
    Pictures pictures;
    Recorder editor;
    EditorFrame frame{{0, 0, 300, 100}, nullptr};
    ButtonGroup selector(&frame, 2, &editor, 10009);
    for (int j = 0; j < 3; ++j) {
        auto* b = new BitmapButton({565 + 28 * j, 12, 575 + 28 * j, 21}, &editor, 10009, pictures(117), pictures(159),
                                   true, static_cast<float>(j));
        // Buttons arrive switched on, yet button 0 ends up off: a button's earlier state does not
        // count as a selection.
        b->setState(true);
        selector.addButton(b);
    }
    EXPECT_EQ(selector.size(), 2);
    EXPECT_EQ(frame.getNbViews(), 2);
    EXPECT_FALSE(selector.button(0)->getState());
    ButtonGroup column(&frame, 3, &editor, 1);
    column.createButtons(10, 10, 0, 2, pictures(117), pictures(119), false);
    // With false as the last argument the buttons run downwards: each is 10 high with a gap of 2,
    // so the third starts at 10 + 2 * 12 = 34.
    EXPECT_EQ(column.button(2)->getViewSize(), (gui::CRect{10, 34, 23, 44}));
}

}  // namespace
