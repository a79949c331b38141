// The editor's window machinery with a fake instrument, off-screen: the rectangle,
// the ten panels with their pictures and titles, the slider-group builders, close
// and reopen, the message box, missing pictures. Renders go to the build folder.
#include <gtest/gtest.h>

#include <limits>

#include "EditorTestKit.h"
#include "editor/InstrumentEditor.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/MouseButtons.h"

using editortest::FakeInstrument;

namespace {

using Panel = InstrumentEditor::Panel;

// The instrument is declared first because the editor is given its address: it is built before the
// editor and destroyed after it.
struct Editor : ::testing::Test {
    FakeInstrument instrument;
    InstrumentEditor editor{nullptr, &instrument};

    gui::CFrame& frame() { return *editor.getFrame(); }
    // Left to each test instead of SetUp, so that a test can query the closed editor or fill the
    // instrument's values before the controls read them.
    void open() { ASSERT_TRUE(editor.openOffscreen()); }
};

TEST_F(Editor, RectangleIsKnownBeforeAnyOpen) {
    vst::ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 790);
    EXPECT_EQ(rect->bottom, 501);
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_EQ(editor.bitmap(108), nullptr);
    // The parameter layout, too, is available before a window exists; 307 follows from the fake's
    // four sound blocks of 76 from index 3.
    EXPECT_EQ(editor.parameterLayout().composerBase, 307);
}

TEST_F(Editor, OpenBuildsTheTenPanelsInOrder) {
    open();
    struct Expected {
        Panel panel;
        const char* title;
        gui::CRect rect;
    };
    // Listed in the order of the frame's child views, not by position: Scale sits above Rhythm on
    // screen but comes eighth. Rectangles are left, top, right, bottom in frame coordinates. The
    // null title marks the strip, which must have no title at all rather than an empty one.
    const Expected expected[] = {
        {InstrumentEditor::rhythm, "Rhythm", {30, 270, 233, 346}},
        {InstrumentEditor::loop, "Loop", {30, 354, 233, 491}},
        {InstrumentEditor::synthesizer, "Synthesizer", {274, 46, 492, 206}},
        {InstrumentEditor::sampler, "Sampler", {274, 225, 492, 436}},
        {InstrumentEditor::filter, "Filter", {531, 46, 764, 184}},
        {InstrumentEditor::panorama, "Panorama", {274, 452, 492, 490}},
        {InstrumentEditor::chorus, "Chorus", {531, 225, 764, 351}},
        {InstrumentEditor::scale, "Scale", {30, 46, 233, 259}},
        {InstrumentEditor::titleStrip, nullptr, {0, 0, 800, 30}},
        {InstrumentEditor::reverb, "Reverb", {531, 385, 764, 489}},
    };
    ASSERT_EQ(frame().getNbViews(), 10);
    for (int i = 0; i < 10; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        TitledPanel* panel = editor.panel(e.panel);
        EXPECT_EQ(frame().getView(i), panel);
        EXPECT_EQ(panel->getViewSize(), e.rect);
        EXPECT_EQ(panel->getTitle().has_value(), e.title != nullptr);
        if (e.title) {
            EXPECT_EQ(*panel->getTitle(), e.title);
        }
        EXPECT_EQ(panel->usesOffscreen(), e.panel != InstrumentEditor::titleStrip);
        EXPECT_NE(panel->getBackground(), nullptr);
    }
    EXPECT_EQ(frame().getViewSize(), (gui::CRect{0, 0, 790, 501}));
    EXPECT_EQ(frame().getBackground(), editor.bitmap(108));
    // With the pictures loaded, a number that is not among them gives null.
    EXPECT_EQ(editor.bitmap(999), nullptr);
}

TEST_F(Editor, RenderedWindowShowsFramesAndTitles) {
    open();
    ASSERT_TRUE(frame().writePng(editortest::renderPath("editor-empty-panels.png")));
    // Inside a panel its face, outside the darker faceplate's frame edge.
    const gui::CColor inside = editortest::pixel(frame(), 100, 120);
    const gui::CColor face{21, 25, 33};
    EXPECT_EQ(inside, face);
    // The Scale panel starts at x = 30, so this is the last column outside it. Brightness is
    // compared as the sum of the channels, here against 21 + 25 + 33 = 79.
    const gui::CColor leftOfScale = editortest::pixel(frame(), 29, 150);
    EXPECT_LT(leftOfScale.red + leftOfScale.green + leftOfScale.blue, face.red + face.green + face.blue);
    // Every title is there in the title colour.
    for (Panel p : {InstrumentEditor::scale, InstrumentEditor::synthesizer, InstrumentEditor::reverb}) {
        // The title rectangle is used directly as frame coordinates; the scan covers its first 40
        // columns.
        const gui::CRect t = editor.panel(p)->getTitleRect();
        int ink = 0;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.left + 40; ++x) {
                const gui::CColor c = editortest::pixel(frame(), x, y);
                // The comparison adds 1 for a pixel in the title's blue range and 0 otherwise.
                // Ranges let blended glyph edges count, and the check below asks for more than ten
                // such pixels, not for exact letter shapes.
                ink += c.blue > 200 && c.red < 130 && c.green > 100 && c.green < 170;
            }
        EXPECT_GT(ink, 10) << p;
    }
}

TEST_F(Editor, GroupBuildersBindRowsToParameters) {
    // Each value can be told from its index: parameter 3 holds 0.3, 4 holds 0.4, 51 holds 0.1.
    // They are set before opening because new sliders take their value from the instrument.
    for (int i = 0; i < 563; ++i) instrument.values[i] = (i % 10) / 10.0f;
    open();
    // Appended after the groups the window is built from.
    const int built = editor.getGroupCount();
    ASSERT_EQ(built, InstrumentEditor::kGroupRoles);
    TitledPanel* synth = editor.panel(InstrumentEditor::synthesizer);
    // Eight sliders, thus four low and high pairs, with tags from 3 and the first at 46, 17 inside
    // the panel. The result is the group's index, which equals the count before the call.
    const int pairs = editor.addRangePairs(8, synth, 3, 46, 17);
    ASSERT_EQ(pairs, built);
    const auto& g = editor.group(pairs);
    EXPECT_EQ(g.firstTag, 3);
    EXPECT_EQ(g.count, 8);
    EXPECT_EQ(g.step, 1);
    for (int i = 0; i < 8; ++i) {
        auto* s = static_cast<RangeSlider*>(g.controls[i]);
        EXPECT_EQ(s->getTag(), 3 + i);
        // Rows are 8 high and touch each other: slider 2 spans 33 to 41. The handle's furthest
        // position is 81 from the left edge although the slider is 90 wide.
        EXPECT_EQ(s->getViewSize(), (gui::CRect{46, 17 + 8 * i, 136, 25 + 8 * i}));
        EXPECT_EQ(s->getValue(), ((3 + i) % 10) / 10.0f);
        EXPECT_EQ(s->getMaxPos(), 46 + 81);
        // Even positions hold the low value of a pair and know their high partner; odd positions
        // are the reverse. The two kinds also use different handle pictures.
        EXPECT_EQ(s->getLowPartner() != nullptr, i % 2 == 1);
        EXPECT_EQ(s->getHighPartner() != nullptr, i % 2 == 0);
        EXPECT_EQ(s->getHandle(), editor.bitmap(i % 2 ? 114 : 116));
    }
    // One display per pair, 73 wide, set against the sliders' right edge at 136 and as high as
    // both rows, 17 to 33. Factor 100 turns 0.3 and 0.4 into 30 and 40; the final -1 selects no
    // single slider, so each pair gets one.
    editor.addDisplays(synth, pairs, true, 73, 100, "%", true, -1);
    auto* first = static_cast<RangeSlider*>(g.controls[0]);
    ASSERT_NE(first->getDisplay(), nullptr);
    EXPECT_EQ(first->getDisplay(), static_cast<RangeSlider*>(g.controls[1])->getDisplay());
    EXPECT_EQ(first->getDisplay()->getViewSize(), (gui::CRect{136, 17, 209, 33}));
    EXPECT_EQ(first->getDisplay()->getText(), " 30 - 40 %");
    // The last display made belongs to the fourth pair, sliders 6 and 7.
    EXPECT_EQ(editor.lastDisplay(), static_cast<RangeSlider*>(g.controls[6])->getDisplay());

    // The upper scale group: reversed, its first parameter at the bottom.
    TitledPanel* scale = editor.panel(InstrumentEditor::scale);
    // Rows here are 12 apart. Reversed, slider k sits at 39 + 12 * (6 - k), so the first is at 111
    // and the last at 39, while the tags still rise with k.
    const int upper = editor.addSliders(7, scale, 392, 54, 39, 1, true);
    EXPECT_EQ(editor.group(upper).controls[0]->getViewSize(), (gui::CRect{54, 111, 144, 123}));
    EXPECT_EQ(editor.group(upper).controls[6]->getViewSize(), (gui::CRect{54, 39, 144, 51}));
    // The chorus group: step 2, the low values only; one display for its second slider.
    TitledPanel* chorus = editor.panel(InstrumentEditor::chorus);
    // Tags go 49, 51, 53 and so on, skipping the high value of each pair, while the rows stay 12
    // apart.
    const int chorusGroup = editor.addSliders(8, chorus, 49, 59, 18, 2, false);
    EXPECT_EQ(editor.group(chorusGroup).controls[1]->getTag(), 51);
    EXPECT_EQ(editor.group(chorusGroup).controls[1]->getViewSize(), (gui::CRect{59, 30, 149, 42}));
    // The last argument limits the call to slider 1, so slider 0 keeps no display. That slider has
    // tag 51 and value 0.1, and 0.1 * 25 is shown with two decimals as 2.50.
    editor.addDisplays(chorus, chorusGroup, false, 45, 25, "ms", false, 1);
    EXPECT_EQ(editor.lastDisplay()->getText(), " 2.50 ms");
    EXPECT_EQ(static_cast<RangeSlider*>(editor.group(chorusGroup).controls[0])->getDisplay(), nullptr);
    EXPECT_EQ(editor.getGroupCount(), built + 3);

    // A user move reaches the instrument as an automated change through the display.
    instrument.automated.clear();
    // The point is the Synthesizer panel's corner, 274, 46, plus 60, 20, which falls in the first
    // row (46 to 136 across, 17 to 25 down). One wheel step adds 0.1, taking the low value from
    // 0.3 to 0.4, level with its high partner, and the shared label follows.
    frame().wheel({274 + 60, 46 + 20}, 1.0f, 0);
    ASSERT_EQ(instrument.automated.size(), 1u);
    EXPECT_EQ(instrument.automated[0].index, 3);
    EXPECT_NEAR(instrument.automated[0].value, 0.4f, 1e-6f);
    EXPECT_EQ(first->getDisplay()->getText(), " 40 - 40 %");

    frame().writePng(editortest::renderPath("editor-slider-groups.png"));
}

TEST_F(Editor, GroupTableHoldsThirtyGroups) {
    open();
    // The window's own groups already use part of the table, so filling starts at the current
    // count. A group without a parent panel still takes a place and returns its index.
    for (int i = editor.getGroupCount(); i < InstrumentEditor::kMaxGroups; ++i)
        EXPECT_EQ(editor.addSliders(1, nullptr, i, 0, 0, 1, false), i);
    // Once the table is full both builders return -1, the same index that addDisplays must
    // tolerate below.
    EXPECT_EQ(editor.addSliders(1, nullptr, 40, 0, 0, 1, false), -1);
    EXPECT_EQ(editor.addRangePairs(2, nullptr, 40, 0, 0), -1);
    editor.addDisplays(nullptr, 30, false, 10, 1, nullptr, true, -1);  // no such group: nothing
    editor.addDisplays(nullptr, -1, false, 10, 1, nullptr, true, -1);
}

TEST_F(Editor, CloseTearsDownAndOpenRebuilds) {
    open();
    // An extra group makes the count differ from that of a fresh window, so the checks can tell
    // whether reopening starts over.
    editor.addRangePairs(2, editor.panel(InstrumentEditor::panorama), 33, 59, 17);
    // Changed after the sliders were built; the rebuilt slider with tag 33 must read this value
    // from the instrument.
    instrument.values[33] = 0.25f;
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_EQ(editor.bitmap(108), nullptr);
    EXPECT_EQ(editor.panel(InstrumentEditor::scale), nullptr);
    // After closing, a group can still be looked up by index but holds no controls, so no pointer
    // to a destroyed slider remains there.
    EXPECT_TRUE(editor.group(0).controls.empty());
    EXPECT_EQ(editor.getGroupCount(), InstrumentEditor::kGroupRoles + 1);  // kept until the next open

    open();
    EXPECT_EQ(editor.getGroupCount(), InstrumentEditor::kGroupRoles);
    EXPECT_EQ(frame().getNbViews(), 10);
    const int g = editor.addRangePairs(2, editor.panel(InstrumentEditor::panorama), 33, 59, 17);
    EXPECT_EQ(g, InstrumentEditor::kGroupRoles);
    EXPECT_EQ(editor.group(g).controls[0]->getValue(), 0.25f);
    editor.close();
    editor.close();  // twice is harmless
    // Works from a closed editor and leaves it closed again.
    EXPECT_TRUE(editor.writeScreenshot(editortest::renderPath("editor-screenshot.png")));
    EXPECT_EQ(editor.getFrame(), nullptr);
}

TEST_F(Editor, MessageBoxShowsOncePerOpen) {
    open();
    // The first text wins and the second is dropped. The box appears at an idle call, and the
    // second idle must not add another one.
    editor.showMessage("VST Host not compatible");
    editor.showMessage("something else");
    editor.idle();
    editor.idle();
    gui::CView* box = frame().getModalView();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getViewSize(), (gui::CRect{100, 100, 500, 150}));
    EXPECT_EQ(static_cast<ValueLabel*>(box)->getText(), "VST Host not compatible");
    // The ten panels plus the box, which is an ordinary child view as well as the modal one.
    EXPECT_EQ(frame().getNbViews(), 11);
    EXPECT_EQ(editor.message(), "VST Host not compatible");
    frame().writePng(editortest::renderPath("editor-message.png"));
    EXPECT_EQ(editortest::pixel(frame(), 102, 102), gui::kBlackCColor);
    // It takes the mouse: a press under it reaches nothing else.
    const int views = frame().getNbViews();
    frame().mouseDown({300, 120}, gui::kLButton);
    frame().mouseUp({300, 120}, 0);
    EXPECT_EQ(frame().getNbViews(), views);

    // Closing clears the stored text, and that is what allows a new message after the next open.
    editor.close();
    EXPECT_EQ(editor.message(), "");
    open();
    EXPECT_EQ(frame().getModalView(), nullptr);
    editor.showMessage("again");
    editor.idle();
    ASSERT_NE(frame().getModalView(), nullptr);
    EXPECT_EQ(static_cast<ValueLabel*>(frame().getModalView())->getText(), "again");
}

TEST_F(Editor, LongMessagesAreCut) {
    open();
    const std::string longText(1000, 'm');
    editor.showMessage(longText.c_str());
    // A null text must leave the stored message as it is.
    editor.showMessage(nullptr);
    editor.idle();
    // At most kMessageSize - 1 characters are kept, so the 1000 letters come back shortened.
    EXPECT_EQ(editor.message().size(), static_cast<size_t>(InstrumentEditor::kMessageSize - 1));
}

// Builds its own editor because the fixture's has the regular pictures; the empty table passed
// here makes every picture lookup fail.
TEST(EditorWithoutPictures, MissingBitmapsAreEmptyAndTheWindowStillOpens) {
    FakeInstrument instrument;
    InstrumentEditor editor(nullptr, &instrument, gui::BitmapResourceTable{});
    ASSERT_TRUE(editor.openOffscreen());
    gui::CFrame* frame = editor.getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getNbViews(), 10);
    // A missing picture the window needs yields a bitmap object of size 0 by 0, not null, so its
    // size can be queried without a check.
    EXPECT_EQ(editor.bitmap(108)->getWidth(), 0);
    EXPECT_EQ(editor.bitmap(108)->getHeight(), 0);
    EXPECT_TRUE(editor.panel(InstrumentEditor::sampler)->getViewSize().isEmpty());
    // Rows and displays are still built on an empty panel, even with a null parent for the
    // display, and the wheel event must pass without harm.
    const int g = editor.addRangePairs(2, editor.panel(InstrumentEditor::sampler), 3, 0, 0);
    editor.addDisplays(nullptr, g, true, 50, 100, "%", true, -1);
    frame->wheel({1, 1}, 1.0f, 0);
    EXPECT_TRUE(frame->writePng(editortest::renderPath("editor-no-pictures.png")));
    // With no background picture the frame shows this plain colour, read at a point well inside
    // the window.
    EXPECT_EQ(editortest::pixel(*frame, 400, 250), (gui::CColor{28, 30, 36}));
}

}  // namespace
