// Value displays: formats, ranges, note names, values outside 0..1 and broken
// values; labels clipped to their rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorTestKit.h"
#include "editor/EditorFrame.h"
#include "editor/RangeSlider.h"
#include "editor/ValueLabel.h"

using editortest::Pictures;

namespace {

constexpr gui::CColor kText{90, 165, 255};

struct Display : ::testing::Test {
    Pictures pictures;
    // Declared after pictures so that it is destroyed first, while the bitmaps handed to its views
    // still exist.
    EditorFrame frame{{0, 0, 300, 60}, nullptr};
    RangeSlider* low = nullptr;
    RangeSlider* high = nullptr;

    void SetUp() override {
        // The numbers 10 and 91 bound the left edge of the handle, as the checks on handleRect
        // further down show.
        low = static_cast<RangeSlider*>(
            frame.addView(new RangeSlider({10, 10, 100, 18}, nullptr, 3, 10, 91, pictures(116), pictures(115))));
        high = static_cast<RangeSlider*>(
            frame.addView(new RangeSlider({10, 18, 100, 26}, nullptr, 4, 10, 91, pictures(114), pictures(113))));
    }
    // The low slider makes the label. A null partner gives a display of one value, while a partner
    // gives a "low - high" pair. The label must also be added to the frame, or redrawAll would not
    // draw it.
    ValueLabel* display(RangeSlider* partner, float maximum, bool integer, const char* unit) {
        auto* label = low->createDisplay(partner, 80, maximum, integer, unit, pictures(153), kText, 10);
        frame.addView(label);
        return label;
    }
    std::string shown(ValueLabel* label, float lowValue, float highValue = 0.0f) {
        high->setValue(highValue);
        low->setValue(lowValue);
        label->updateText();
        return label->getText().value_or("<none>");
    }
};

TEST_F(Display, FormatsRangesAndUnits) {
    struct Case {
        const char* what;
        float maximum;
        bool integer;
        const char* unit;
        float minimum, rangeMaximum;
        bool squared, useRange;
        float value;
        const char* expected;
    };
    // Without a range the number is value * maximum; with one it is minimum + value *
    // (rangeMaximum - minimum), the value being squared first if asked. For the filter, 0.5
    // squared is 0.25, and 0.044 + 0.25 * 8.656 = 2.208, shown as 2.21. A minimum above the
    // maximum counts down. Decimals are rounded to two places, but integers drop their fraction,
    // so -0.7 becomes 0 with no minus sign.
    const Case cases[] = {
        {"integer ms", 1000, true, "ms", 0, 0, false, false, 0.5f, " 500 ms"},
        {"squared filter range", 22, false, "kHz", 0.044f, 8.7f, true, true, 0.5f, " 2.21 kHz"},
        {"counting down, left end", 100, true, "%", 100, 0, false, true, 0.0f, " 100 %"},
        {"counting down, right end", 100, true, "%", 100, 0, false, true, 1.0f, " 0 %"},
        {"negative truncated toward zero", 100, true, "%", -0.7f, 0.3f, false, true, 0.0f, " 0 %"},
        {"no unit keeps the trailing blank", 22, false, nullptr, 0, 0, false, false, 0.1f, " 2.20 "},
        {"empty unit, resonance left end", 1000, false, "", 2.2f, 75, false, true, 0.0f, " 2.20 "},
        {"empty unit, resonance right end", 1000, false, "", 2.2f, 75, false, true, 1.0f, " 75.00 "},
        {"chorus delay", 25, false, "ms", 0, 0, false, false, 1.0f, " 25.00 ms"},
        {"value above 1 shown as it is", 100, true, "%", 0, 0, false, false, 1.7f, " 170 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueLabel* label = display(nullptr, c.maximum, c.integer, c.unit);
        // Once a range is set it replaces the maximum: the filter case passes 22, yet its result
        // comes from 0.044 to 8.7. In the rows without useRange the two limits are unused.
        if (c.useRange) label->setRange(c.minimum, c.rangeMaximum, c.squared);
        EXPECT_EQ(shown(label, c.value), c.expected);
    }
}

TEST_F(Display, PairShowsBothValuesAndFollowsEverySetValue) {
    ValueLabel* label = display(high, 1000, true, "ms");
    // 0.02f is slightly below 0.02, but its float product with 1000 rounds to exactly 20. The same
    // product in double would be 19.9999996 and lose its fraction to show 19, so the type used for
    // this arithmetic matters.
    EXPECT_EQ(shown(label, 0.02f, 0.35f), " 20 - 350 ms");
    // The slider refreshes its display itself when the editor sets it.
    high->setValue(0.5f);
    // No updateText call comes before this check, so the new text can only come from setValue.
    EXPECT_EQ(label->getText(), " 20 - 500 ms");
    // The label was made by the low slider, yet the partner must know it too, both as its display
    // and as its listener; otherwise moving the high end would leave the text stale.
    EXPECT_EQ(high->getDisplay(), label);
    EXPECT_EQ(high->getListener(), label);
}

TEST_F(Display, NoteNames) {
    struct Case {
        float value;
        const char* expected;
    };
    // The value picks a semitone counted from A 0: -48 + 96 * value, rounded down. 0.3 gives
    // -19.2, so -20, which is C#-1; 0.4 gives -9.6, so -10, which is B -1; 0.40625 gives exactly
    // -9, which is C 0. The octave number therefore changes at C, not at A. A sharp takes the
    // place of the blank, keeping the names aligned.
    const Case cases[] = {{0.0f, "A -4"}, {0.5f, "A 0"},   {1.0f, "A 4"},     {0.3f, "C#-1"},
                          {0.40625f, "C 0"}, {0.4f, "B -1"}, {0.99f, "G#4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ValueLabel::noteName(c.value, -48, 96), c.expected);
    }
    ValueLabel* label = display(high, 100, true, "%");
    // Note mode overrides the maximum and unit given at creation: the expected text has neither a
    // percent sign nor the leading blank of the number formats.
    label->setNoteMode(-48, 96);
    EXPECT_EQ(shown(label, 0.0f, 1.0f), "A -4 - A 4");
}

TEST_F(Display, BrokenValuesGiveTextAndNoCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ValueLabel* integer = display(nullptr, 100, true, "%");
    // Converting NaN or an infinity to int is undefined in C++, so the label has to settle these
    // before the conversion: NaN counts as 0 and the infinities stop at plus and minus 2147483647.
    EXPECT_EQ(shown(integer, nan), " 0 %");
    EXPECT_EQ(shown(integer, inf), " 2147483647 %");
    EXPECT_EQ(shown(integer, -inf), " -2147483647 %");
    ValueLabel* decimal = display(nullptr, 22, false, "kHz");
    // Looks for "nan" anywhere in the text, because the C library may print a sign in front of it.
    EXPECT_EQ(shown(decimal, nan).find("nan") != std::string::npos, true);
    ValueLabel* notes = display(nullptr, 1, false, nullptr);
    notes->setNoteMode(-48, 96);
    // NaN is treated like the value 0 and names the lowest note.
    EXPECT_EQ(shown(notes, nan), "A -4");
    EXPECT_FALSE(shown(notes, -inf).empty());
    EXPECT_FALSE(shown(notes, inf).empty());
    // The low slider still holds infinity here, so this draws the handle as well as the labels
    // with a value that is not finite.
    frame.redrawAll();
    // Drawn at the track's ends: NaN and minus infinity at the left, infinity at the right.
    low->setValue(nan);
    // NaN compares false with everything, so an ordinary clamp would let it through to the pixel
    // arithmetic; it needs handling of its own to end up at the left.
    EXPECT_EQ(low->handleRect().left, 10);
    low->setValue(-inf);
    EXPECT_EQ(low->handleRect().left, 10);
    low->setValue(inf);
    EXPECT_EQ(low->handleRect().left, 91);
    frame.redrawAll();
}

TEST(Label, TextLongerThanItsRectangleIsClipped) {
    Pictures pictures;
    EditorFrame frame{{0, 0, 200, 40}, nullptr};
    // Black behind white letters means that a pixel with red above 40 can only be text; fainter
    // edge pixels are ignored.
    frame.setBackgroundColor({0, 0, 0});
    const std::string longText(500, 'W');
    frame.addView(new ValueLabel(gui::CRect{20, 10, 60, 30}, gui::CColor{0, 0, 0}, gui::CColor{255, 255, 255}, 22, 0,
                                 0, longText.c_str()));
    frame.redrawAll();
    int inkInside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool lit = editortest::pixel(frame, x, y).red > 40;
            const bool inside = x >= 20 && x < 60 && y >= 10 && y < 30;
            if (inside) inkInside += lit;
            else EXPECT_FALSE(lit) << x << "," << y;
        }
    }
    // Without this the test would also pass if no text were drawn at all.
    EXPECT_GT(inkInside, 50);
}

TEST(Label, NoTextDrawsNothingAndFieldsTakeTheirPictureSize) {
    Pictures pictures;
    EditorFrame frame{{0, 0, 200, 40}, nullptr};
    frame.setBackgroundColor({200, 0, 0});
    auto* field = static_cast<ValueLabel*>(frame.addView(new ValueLabel(4, 5, pictures(146), kText, 11, "-")));
    // The constructor is given a position but no size: 124 - 4 = 120 and 19 - 5 = 14 come from the
    // picture.
    EXPECT_EQ(field->getViewSize(), (gui::CRect{4, 5, 124, 19}));
    field->setText(nullptr);
    frame.redrawAll();
    // The point lies inside the field, so seeing the frame's colour there means that without text
    // not even the field's picture is painted.
    EXPECT_EQ(editortest::pixel(frame, 10, 10), (gui::CColor{200, 0, 0}));
    field->setText("error: x.wav", true, {255, 148, 0});
    frame.redrawAll();
    EXPECT_NE(editortest::pixel(frame, 10, 10), (gui::CColor{200, 0, 0}));
}

}  // namespace
