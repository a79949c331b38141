// Titled panels: the title drawn and cut, captions that let clicks through, and
// the Sampler panel's drop rule (four bands, one file only, other panels refuse).
#include <gtest/gtest.h>

#include <string>

#include "EditorTestKit.h"
#include "editor/BitmapButton.h"
#include "editor/EditorFrame.h"
#include "editor/SampleLoader.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/MouseButtons.h"

using editortest::Pictures;

namespace {

// titleInk below recognises this colour by bounds on red, green and blue that bracket 85, 142 and
// 250, so a new value here needs new bounds there.
constexpr gui::CColor kTitle{85, 142, 250};

// Stands in for the editor: loadSample appends the path and slot to a list and opens no file, so
// the paths in these tests need not exist.
struct Loads : SampleLoader {
    struct Load {
        std::string path;
        int slot;
    };
    std::vector<Load> loads;
    void loadSample(const std::string& path, int slot) override { loads.push_back({path, slot}); }
};

// The Sampler panel (274, 225, 492, 436) as the drop target, the Filter panel beside it.
struct Panels : ::testing::Test {
    // Pictures and editor are declared before frame and so are destroyed after it, since members
    // go in reverse order; the views added to the frame are given pointers to both.
    Pictures pictures;
    Loads editor;
    EditorFrame frame{{0, 0, 790, 501}, nullptr};
    TitledPanel* sampler = nullptr;
    TitledPanel* filter = nullptr;

    void SetUp() override {
        sampler = static_cast<TitledPanel*>(
            frame.addView(new TitledPanel({274, 225, 492, 436}, pictures(134), "Sampler", kTitle, 12)));
        filter = static_cast<TitledPanel*>(
            frame.addView(new TitledPanel({531, 46, 764, 184}, pictures(131), "Filter", kTitle, 12)));
        // The filter panel gets no such call, and the refusal test relies on that difference
        // between the two panels.
        sampler->setDropTarget(&editor);
        // A control of the panel under the mouse does not stop the drop.
        sampler->addView(new BitmapButton({148, 19, 161, 29}, nullptr, 10015, pictures(117), pictures(119), true, 0));
    }
    // Fills in the paths alone and leaves the rest of DropItems at its defaults.
    static gui::DropItems files(std::vector<std::string> paths) {
        gui::DropItems items;
        items.items = std::move(paths);
        return items;
    }
};

TEST_F(Panels, DropLoadsIntoTheSlotOfTheBandUnderTheMouse) {
    struct Case {
        const char* what;
        int y;
        int slot;
    };
    const int top = 225, height = 211;
    // The slot follows from offset * 4 / 211, rounded down, so one band is 52.75 pixels high.
    // Offset 52 gives 0.99 and slot 0, offset 53 gives 1.005 and slot 1, offset 126 (0.6 of the
    // height, cut to an integer) gives 2.39 and slot 2, and offset 210 gives 3.98 and slot 3.
    const Case cases[] = {
        {"first row", top, 0},
        {"on a control of the first row", top + 24, 0},
        {"0.6 of the height", top + static_cast<int>(0.6 * height), 2},
        {"last pixel row", top + height - 1, 3},
        {"just below a quarter", top + 52, 0},
        {"at a quarter", top + 53, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.loads.clear();
        // The button spans 148 to 161 by 19 to 29 in the panel, so offset (150, 24) lands on it.
        // The other cases use x = 300, which is 26 into the panel and clear of the button.
        const int x = c.y == top + 24 ? 274 + 150 : 300;
        EXPECT_TRUE(frame.acceptsDropAt({x, c.y}));
        EXPECT_TRUE(frame.drop(files({"/samples/kick.wav"}), {x, c.y}));
        // Stops the test before loads[0] is read from an empty list, and also catches a drop that
        // loads twice.
        ASSERT_EQ(editor.loads.size(), 1u);
        EXPECT_EQ(editor.loads[0].slot, c.slot);
        EXPECT_EQ(editor.loads[0].path, "/samples/kick.wav");
    }
}

// Accepting a drop and loading from it are separate: drop returns true for two files and for none,
// yet loadSample is not called. The point is 75 pixels down, well inside the second band, so the
// number of files alone decides.
TEST_F(Panels, SeveralFilesAreAcceptedAndIgnored) {
    EXPECT_TRUE(frame.drop(files({"/a.wav", "/b.wav"}), {300, 300}));
    EXPECT_TRUE(frame.drop(files({}), {300, 300}));
    EXPECT_TRUE(editor.loads.empty());
}

TEST_F(Panels, OtherPanelsAndTheBackgroundRefuseDrops) {
    // (600, 100) lies in the filter panel and (10, 10) in neither panel.
    for (gui::CPoint where : {gui::CPoint{600, 100}, gui::CPoint{10, 10}}) {
        EXPECT_FALSE(frame.acceptsDropAt(where));
        EXPECT_FALSE(frame.drop(files({"/a.wav"}), where));
    }
    // Asks the panel directly, without the frame's search for a target, so the refusal is shown to
    // hold in the panel itself.
    EXPECT_FALSE(filter->onDrop(files({"/a.wav"}), {600, 100}));
    EXPECT_TRUE(editor.loads.empty());
}

TEST_F(Panels, TitleDrawnInItsColourAndCutAt99Characters) {
    frame.redrawAll();
    // Somewhere in the title's rectangle the text shows in the title colour, nowhere below it.
    auto titleInk = [&](int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const gui::CColor c = editortest::pixel(frame, x, y);
                // The comparison yields 0 or 1 and is summed. Bounds are used instead of equality
                // because the edges of drawn letters may be blended with the picture beneath.
                ink += c.blue > 200 && c.red < 130 && c.green > 100 && c.green < 170;
            }
        return ink;
    };
    EXPECT_GT(titleInk(278, 229, 360, 241), 20);
    // The area starts at y = 245, four pixels below the title rectangle's bottom edge at 241.
    EXPECT_EQ(titleInk(278, 245, 360, 300), 0);
    // The rectangle starts 4 pixels in from the panel's left and top, runs to the panel's right
    // edge and is 12 high: 225 + 4 = 229, 229 + 12 = 241.
    EXPECT_EQ(sampler->getTitleRect(), (gui::CRect{278, 229, 492, 241}));

    const std::string longTitle(150, 'x');
    TitledPanel cut({0, 0, 10, 10}, nullptr, longTitle.c_str(), kTitle, 12);
    EXPECT_EQ(cut.getTitle()->size(), 99u);
    TitledPanel none({0, 0, 10, 10}, nullptr, nullptr, kTitle, 12);
    // A null title stays distinct from an empty one: the optional holds no string at all.
    EXPECT_FALSE(none.getTitle().has_value());
}

TEST(Captions, TakeNoClicks) {
    Pictures pictures;
    editortest::Recorder editor;
    EditorFrame frame{{0, 0, 800, 30}, nullptr};
    auto* strip = static_cast<TitledPanel*>(frame.addView(new TitledPanel({0, 0, 800, 30}, pictures(156), nullptr,
                                                                           kTitle, 12)));
    strip->addView(new BitmapButton({298, 3, 311, 12}, &editor, 1, pictures(159), pictures(117), true, -0.5f));
    // Added after the button and overlapping it, so the caption lies on top; if it took the mouse,
    // the button would get nothing.
    ValueLabel* caption = strip->addTextLabel(246, 2, {90, 165, 255}, 12, "Midi On");
    EXPECT_EQ(caption->getViewSize(), (gui::CRect{246, 0, 330, 14}));
    // (300, 5) is inside both the button (298 to 311, 3 to 12) and the caption (246 to 330, 0 to
    // 14). The strip starts at the frame's origin, so both use the same coordinates.
    frame.mouseDown({300, 5}, gui::kLButton);
    frame.mouseUp({300, 5}, 0);
    ASSERT_EQ(editor.reports.size(), 1u);
    EXPECT_EQ(editor.reports[0].tag, 1);
}

}  // namespace
