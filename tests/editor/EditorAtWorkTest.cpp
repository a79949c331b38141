// The editor between its controls and a fake instrument, off-screen: user actions
// through the frame's mouse input, parameter changes shown at the next idle, the bar
// switches and their highlight, and the instrument selector rebinding every row.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/InstrumentEditor.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/MouseButtons.h"

using editortest::FakeInstrument;

namespace {

// Instrument 0's blocks: sound ranges, composer settings, scale weights, rhythm values.
constexpr int kA = 3;
constexpr int kK = 307;
constexpr int kR = 435;

struct EditorAtWork : ::testing::Test {
    FakeInstrument instrument;
    InstrumentEditor editor{nullptr, &instrument};

    void SetUp() override {
        editor.setNoteRange(-48, 96);  // as the plug-in's note table gives it
        ASSERT_TRUE(editor.openOffscreen());
    }
    gui::CFrame& frame() { return *editor.getFrame(); }

    static gui::CPoint centre(const gui::CView* view) {
        const gui::CRect r = view->frameRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click(gui::CPoint p) {
        frame().mouseDown(p, gui::kLButton);
        frame().mouseUp(p, 0);
    }
    void click(const gui::CView* view) { click(centre(view)); }
    // A point dx, dy from the view's top-left corner, in the frame.
    static gui::CPoint inside(const gui::CView* view, int dx, int dy) {
        const gui::CRect r = view->frameRect();
        return {r.left + dx, r.top + dy};
    }
    // The host (or the instrument itself) changes a parameter; the window shows it at its idle.
    void hostSets(int index, float value) {
        instrument.values[index] = value;
        editor.setParameter(index, value);
    }
    RangeSlider* groupSlider(InstrumentEditor::GroupRole role, int k) const {
        return static_cast<RangeSlider*>(editor.group(editor.groupOf(role)).controls[k]);
    }
    std::vector<bool> barStates() const {
        std::vector<bool> on;
        for (int b = 0; b < InstrumentEditor::kBars; ++b) on.push_back(editor.barButton(b)->getState());
        return on;
    }
    int highlightedBar() const {
        int lit = 0;
        for (int b = 0; b < InstrumentEditor::kBars; ++b)
            if (editor.barButton(b)->isHighlighted()) lit = lit ? -1 : b + 1;  // -1: more than one
        return lit;
    }
};

TEST_F(EditorAtWork, BarMaskSwitchesAndSendsTheSixBars) {
    const struct {
        float mask;
        std::vector<bool> on;
        float answered;
    } cases[] = {
        {0.625f, {true, false, true, false, false, false}, 0.625f},
        {0.015625f, {false, false, false, false, false, true}, 0.015625f},
        {0.984375f, {true, true, true, true, true, true}, 0.984375f},
        {0.0f, {false, false, false, false, false, false}, 0.0f},
        // 64 in 64ths sets only a seventh bit, which no button has.
        {1.0f, {false, false, false, false, false, false}, 0.0f},
    };
    for (const auto& c : cases) {
        hostSets(kK + 7, c.mask);
        EXPECT_NE(barStates(), c.on) << "before idle, " << c.mask;
        editor.idle();
        EXPECT_EQ(barStates(), c.on) << c.mask;
        EXPECT_EQ(editor.barMask(), c.answered) << c.mask;
        editor.setParameter(kK + 7, 0.5f);  // reset to bar 1 only for the next case
        editor.idle();
    }
    // A click switches one bar and sends the whole mask.
    hostSets(kK + 7, 0.625f);
    editor.idle();
    instrument.automated.clear();
    click(editor.barButton(5));
    ASSERT_EQ(instrument.automated.size(), 1u);
    EXPECT_EQ(instrument.automated[0].index, kK + 7);
    EXPECT_EQ(instrument.automated[0].value, 0.640625f);
}

TEST_F(EditorAtWork, PhraseBarLightsAtTheNextIdleOnlyForTheShownInstrument) {
    const struct {
        int shown;
        float value;
        int lit;  // after the idle; 5 stands for whatever was lit before
    } cases[] = {
        {2, 2 + 3 * 0.0100001f, 3},
        {2, 2.0f, 0},
        // 2.03 is stored as 2.0299999: the bar is truncated.
        {2, 2.03f, 2},
        {2, 2 + 6 * 0.0100001f, 6},
        {1, 2 + 3 * 0.0100001f, 5},
        {0, 0 + 1 * 0.0100001f, 1},
        {3, 3 + 5 * 0.0100001f, 5},
    };
    for (const auto& c : cases) {
        editor.selectInstrument(c.shown);
        editor.highlightBar(5);
        editor.setParameter(InstrumentEditor::kPhraseBarIndex, c.value);
        editor.setParameter(InstrumentEditor::kPhraseBarIndex + 1, 0.05f);  // not a bar notification
        EXPECT_EQ(highlightedBar(), 5) << "before idle";
        editor.idle();
        EXPECT_EQ(highlightedBar(), c.lit) << c.shown << ' ' << c.value;
    }
    // Selecting an instrument puts the light out.
    editor.selectInstrument(1);
    EXPECT_EQ(highlightedBar(), 0);
}

TEST_F(EditorAtWork, DensityStandsForTheSixteenBarWeights) {
    RangeSlider* density = editor.singleSlider(InstrumentEditor::density);
    // The handle's centre goes where the mouse presses: half-way along the travel.
    const gui::CRect r = density->frameRect();
    click({r.left + 39 + 6, r.top + 6});
    EXPECT_EQ(density->getValue(), 0.5f);
    ASSERT_EQ(instrument.automated.size(), 16u);
    for (int b = 0; b < 16; ++b) {
        EXPECT_EQ(instrument.automated[b].index, kR + 16 + b);
        EXPECT_FLOAT_EQ(instrument.automated[b].value, 0.27f);
    }
    // One bar weight from the host moves the slider to twice its distance from 0.02.
    const struct {
        int weight;
        float value;
        float slider;
    } cases[] = {{5, 0.3f, 0.56f}, {15, 0.02f, 0.0f}, {0, 0.0f, -0.04f}, {0, 1.0f, 1.96f}};
    for (const auto& c : cases) {
        hostSets(kR + 16 + c.weight, c.value);
        editor.idle();
        EXPECT_FLOAT_EQ(density->getValue(), c.slider) << c.weight << ' ' << c.value;
    }
    // A wheel step from 1.96 stops at the slider's end: every weight becomes 0.52.
    instrument.automated.clear();
    frame().wheel(centre(density), 1.0f, 0);
    EXPECT_EQ(density->getValue(), 1.0f);
    ASSERT_EQ(instrument.automated.size(), 16u);
    for (const auto& change : instrument.automated) EXPECT_FLOAT_EQ(change.value, 0.52f);
}

TEST_F(EditorAtWork, LengthSetsRhythmValueThirteenAndItsComplement) {
    RangeSlider* length = editor.singleSlider(InstrumentEditor::length);
    hostSets(kR + 13, 0.35f);
    hostSets(kR + 12, 0.1f);  // no slider shows it
    editor.idle();
    EXPECT_FLOAT_EQ(length->getValue(), 0.35f);
    frame().wheel(centre(length), -1.0f, 0);
    ASSERT_EQ(instrument.automated.size(), 2u);
    EXPECT_EQ(instrument.automated[0].index, kR + 13);
    EXPECT_NEAR(instrument.automated[0].value, 0.25f, 1e-6f);
    EXPECT_EQ(instrument.automated[1].index, kR + 12);
    EXPECT_NEAR(instrument.automated[1].value, 0.75f, 1e-6f);
}

TEST_F(EditorAtWork, ParameterChangesMoveTheirControlsAtTheNextIdle) {
    using Role = InstrumentEditor::GroupRole;
    const struct {
        const char* what;
        int index;
        float value;
        Role role;  // the group of the slider that shows it
        int control;
        float shown;
        const char* display;  // nullptr: the slider has none
    } cases[] = {
        {"oscillator high", kA + 1, 0.4f, InstrumentEditor::oscillators, 1, 0.4f, " 0 - 40 %"},
        {"chorus low", kA + 48, 0.5f, InstrumentEditor::chorusSettings, 1, 0.5f, " 12.50 ms"},
        // The high value of a chorus pair moves the slider of its low value.
        {"chorus high", kA + 49, 0.8f, InstrumentEditor::chorusSettings, 1, 0.8f, " 20.00 ms"},
        {"reverb mix", kA + 74, 0.3f, InstrumentEditor::reverbSettings, 5, 0.3f, nullptr},
        {"filter mix", kA + 28, 0.25f, InstrumentEditor::filterShape, 4, 0.25f, " 75 - 100 %"},
        {"lowest scale weight", 387, 0.7f, InstrumentEditor::lowerScale, 0, 0.7f, " 70 %"},
        {"note range high", kK + 1, 0.5f, InstrumentEditor::noteRange, 1, 0.5f, "A -4 - A 0"},
        {"rewrite sound", kK + 6, 0.25f, InstrumentEditor::loopSettings, 4, 0.25f, " 25 %"},
        // Another instrument's parameter moves nothing.
        {"instrument 1's first oscillator", kA + 76, 0.9f, InstrumentEditor::oscillators, 0, 0.0f, " 0 - 40 %"},
    };
    for (const auto& c : cases) {
        RangeSlider* slider = groupSlider(c.role, c.control);
        const float before = slider->getValue();
        hostSets(c.index, c.value);
        EXPECT_EQ(slider->getValue(), before) << c.what << ": before idle";
        editor.idle();
        EXPECT_EQ(slider->getValue(), c.shown) << c.what;
        if (c.display) {
            ASSERT_NE(slider->getDisplay(), nullptr) << c.what;
            EXPECT_EQ(slider->getDisplay()->getText(), c.display) << c.what;
        } else {
            EXPECT_EQ(slider->getDisplay(), nullptr) << c.what;
        }
    }
    // The trigger slider shows twice its parameter; the Instrument On switch follows its own.
    hostSets(kA + 22, 0.3f);
    hostSets(kK + 14, 1.0f);
    editor.idle();
    EXPECT_FLOAT_EQ(editor.singleSlider(InstrumentEditor::trigger)->getValue(), 0.6f);
    EXPECT_EQ(editor.singleSlider(InstrumentEditor::trigger)->getDisplay()->getText(), " 60 %");
    EXPECT_TRUE(editor.instrumentOn()->getState());
    // A user move of the trigger sends half the slider's value.
    instrument.automated.clear();
    frame().wheel(centre(editor.singleSlider(InstrumentEditor::trigger)), 1.0f, 0);
    ASSERT_EQ(instrument.automated.size(), 1u);
    EXPECT_EQ(instrument.automated[0].index, kA + 22);
    EXPECT_FLOAT_EQ(instrument.automated[0].value, 0.35f);
}

TEST_F(EditorAtWork, ReplayAndMidiTriggerExcludeEachOtherOnlyWhileOpen) {
    const struct {
        bool open;
        int index;
        float value;
        float storedReplay;
        std::vector<FakeInstrument::Change> sent;
    } cases[] = {
        {true, 1, 0.0f, 1.0f, {{0, 0.0f}}},
        {true, 1, 0.3f, 1.0f, {}},
        {true, 1, 1.0f, 1.0f, {}},
        {true, 0, 1.0f, 1.0f, {{1, 1.0f}}},
        // An empty recording stores 0 for Replay: the trigger stays.
        {true, 0, 1.0f, 0.0f, {}},
        {false, 1, 0.0f, 1.0f, {}},
        {false, 0, 1.0f, 1.0f, {}},
    };
    for (const auto& c : cases) {
        if (c.open && !editor.getFrame()) {
            ASSERT_TRUE(editor.openOffscreen());
        }
        if (!c.open) editor.close();
        instrument.values[0] = c.storedReplay;
        instrument.values[1] = c.index == 1 ? c.value : 0.0f;
        instrument.automated.clear();
        editor.setParameter(c.index, c.value);
        editor.idle();
        ASSERT_EQ(instrument.automated.size(), c.sent.size()) << c.open << ' ' << c.index << ' ' << c.value;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(instrument.automated[i].index, c.sent[i].index);
            EXPECT_EQ(instrument.automated[i].value, c.sent[i].value);
        }
        if (!c.open) continue;
        if (c.index == 1) {
            EXPECT_EQ(editor.midi()->getState(), c.value >= 0.5f);
        } else {
            EXPECT_EQ(editor.replay()->getState(), c.storedReplay == 1.0f);
        }
    }
    // Changes made while closed are not shown later either.
    ASSERT_TRUE(editor.openOffscreen());
    editor.close();
    editor.setParameter(kK + 7, 0.5f);
    ASSERT_TRUE(editor.openOffscreen());
    editor.idle();
    EXPECT_FALSE(editor.barButton(0)->getState());
}

TEST_F(EditorAtWork, SelectingAnInstrumentRebindsEveryRow) {
    for (int i = 0; i < 563; ++i) instrument.values[i] = static_cast<float>(i % 97) / 97.0f;
    // Instrument 3's blocks: sound ranges from 231, composer settings from 367,
    // scale weights from 423, rhythm values from 531.
    const struct {
        InstrumentEditor::GroupRole role;
        int first;
        int step;
    } rows[] = {
        {InstrumentEditor::oscillators, 231, 1}, {InstrumentEditor::envelope, 239, 1},
        {InstrumentEditor::sweep, 247, 1},       {InstrumentEditor::filterShape, 255, 1},
        {InstrumentEditor::panning, 261, 1},     {InstrumentEditor::chorusSettings, 277, 2},
        {InstrumentEditor::reverbSettings, 295, 2}, {InstrumentEditor::noteRange, 367, 1},
        {InstrumentEditor::upperScale, 428, 1},  {InstrumentEditor::lowerScale, 423, 1},
        {InstrumentEditor::loopSettings, 369, 1},
    };
    instrument.values[367 + 7] = 0.25f;  // bar 2
    instrument.values[367 + 14] = 1.0f;
    instrument.values[531 + 16] = 0.3f;
    instrument.values[531 + 13] = 0.6f;
    // The selector's fourth button, clicked.
    click(editor.instrumentSelector()->button(3));
    EXPECT_EQ(editor.shownInstrument(), 3);
    EXPECT_EQ(editor.instrumentSelector()->selectedValue(), 3.0f);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(editor.instrumentSelector()->button(b)->getState(), b == 3);
    for (const auto& row : rows) {
        const auto& group = editor.group(editor.groupOf(row.role));
        EXPECT_EQ(group.firstTag, row.first) << row.role;
        for (size_t k = 0; k < group.controls.size(); ++k) {
            const int tag = row.first + static_cast<int>(k) * row.step;
            EXPECT_EQ(group.controls[k]->getTag(), tag) << row.role;
            EXPECT_EQ(group.controls[k]->getValue(), instrument.values[tag]) << row.role;
        }
    }
    EXPECT_FLOAT_EQ(editor.singleSlider(InstrumentEditor::trigger)->getValue(), 2 * instrument.values[231 + 22]);
    EXPECT_FLOAT_EQ(editor.singleSlider(InstrumentEditor::density)->getValue(), 0.56f);
    EXPECT_EQ(editor.singleSlider(InstrumentEditor::length)->getValue(), 0.6f);
    EXPECT_EQ(barStates(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(editor.instrumentOn()->getTag(), 381);
    EXPECT_TRUE(editor.instrumentOn()->getState());
    // The editor's own tags and the global switches stay.
    EXPECT_EQ(editor.singleSlider(InstrumentEditor::trigger)->getTag(), 10006);
    EXPECT_EQ(editor.midi()->getTag(), 1);
    EXPECT_EQ(editor.replay()->getTag(), 0);

    // The controls now speak for instrument 3.
    instrument.automated.clear();
    click(editor.barButton(0));
    click(inside(editor.singleSlider(InstrumentEditor::trigger), 6, 6));
    ASSERT_EQ(instrument.automated.size(), 2u);
    EXPECT_EQ(instrument.automated[0].index, 374);
    EXPECT_EQ(instrument.automated[0].value, 0.75f);
    EXPECT_EQ(instrument.automated[1].index, 253);
    EXPECT_EQ(instrument.automated[1].value, 0.0f);
    // Closing and opening again shows instrument 0.
    editor.close();
    ASSERT_TRUE(editor.openOffscreen());
    EXPECT_EQ(editor.shownInstrument(), 0);
    EXPECT_EQ(editor.group(editor.groupOf(InstrumentEditor::oscillators)).controls[0]->getTag(), 3);
    EXPECT_EQ(editor.instrumentSelector()->button(0)->getState(), true);
}

TEST_F(EditorAtWork, DisplaysShowTheirRangesAtBothEnds) {
    using E = InstrumentEditor;
    const struct {
        E::GroupRole role;
        int control;
        const char* atZero;
        const char* atOne;
    } cases[] = {
        {E::oscillators, 0, " 0 - 0 %", " 100 - 100 %"},
        {E::envelope, 0, " 0 - 0 ms", " 1000 - 1000 ms"},
        {E::envelope, 4, " 0 - 0 %", " 100 - 100 %"},
        {E::sweep, 0, " 0.04 - 0.04 kHz", " 8.70 - 8.70 kHz"},
        {E::sweep, 4, " 0 - 0 ms", " 1000 - 1000 ms"},
        {E::filterShape, 0, " 2.20 - 2.20 ", " 75.00 - 75.00 "},
        {E::filterShape, 2, " 3.50 - 3.50 ", " 11.00 - 11.00 "},
        {E::filterShape, 4, " 100 - 100 %", " 0 - 0 %"},
        {E::chorusSettings, 0, " 0 %", " 100 %"},
        {E::chorusSettings, 1, " 0.00 ms", " 25.00 ms"},
        {E::chorusSettings, 2, " 0.00 Hz", " 4.00 Hz"},
        {E::chorusSettings, 7, " 0 %", " 50 %"},
        {E::reverbSettings, 0, " 75 %", " 98 %"},
        {E::reverbSettings, 2, " 10.00 m", " 100.00 m"},
        {E::reverbSettings, 4, " 0 %", " 100 %"},
        {E::noteRange, 0, "A -4 - A -4", "A 4 - A 4"},
        {E::upperScale, 6, " 0 %", " 100 %"},
        {E::loopSettings, 3, " 0 %", " 100 %"},
    };
    for (const float value : {0.0f, 1.0f}) {
        instrument.values.assign(563, value);
        editor.close();
        ASSERT_TRUE(editor.openOffscreen());
        for (const auto& c : cases) {
            const ValueLabel* display = groupSlider(c.role, c.control)->getDisplay();
            ASSERT_NE(display, nullptr) << c.role << ' ' << c.control;
            EXPECT_EQ(display->getText(), value == 0.0f ? c.atZero : c.atOne) << c.role << ' ' << c.control;
        }
    }
}

// The captions lie over the title strip's switches but take no clicks.
TEST_F(EditorAtWork, ClickOnACaptionReachesTheSwitchBelow) {
    click({300, 5});
    ASSERT_EQ(instrument.automated.size(), 1u);
    EXPECT_EQ(instrument.automated[0].index, 1);
    EXPECT_EQ(instrument.automated[0].value, 1.0f);
}

TEST_F(EditorAtWork, ComposeButtonsAskForPhrases) {
    const TitledPanel* loop = editor.panel(InstrumentEditor::loop);
    click(inside(loop, 79 + 15 * 4 + 6, 99 + 5));
    editor.selectInstrument(2);
    click(inside(loop, 79 + 6, 99 + 5));
    click(inside(loop, 79 + 6, 114 + 5));
    EXPECT_EQ(instrument.recomposed, (std::vector<std::pair<int, int>>{{0, 4}, {2, 0}}));
    EXPECT_EQ(instrument.prefills, 1);
    EXPECT_TRUE(instrument.automated.empty());
}

TEST_F(EditorAtWork, ReloadedWindowRendersEachInstrument) {
    for (int i = 0; i < 563; ++i) instrument.values[i] = static_cast<float>((i * 37) % 101) / 100.0f;
    for (int n = 0; n < 4; ++n) {
        editor.selectInstrument(n);
        editor.idle();
        frame().redrawAll();
        ASSERT_TRUE(frame().writePng(editortest::renderPath("editor-instrument-" + std::to_string(n + 1) + ".png")));
    }
}

}  // namespace
