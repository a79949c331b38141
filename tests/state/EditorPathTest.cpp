// The editor on the plug-in's real parameter path, off-screen: mouse input on its
// frame reaches the instrument's parameters (and the host's automation), the
// instrument's own corrections come back into the controls at the next idle, and
// the phrase bar the composer plays lights while the transport runs.
#include <gtest/gtest.h>

#include <set>

#include "StateRig.h"
#include "composer/Composer.h"
#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/InstrumentEditor.h"
#include "editor/RangeSlider.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"

using namespace stateRig;

namespace {

constexpr int32_t kBlock = 512;
constexpr int kBlocksPerBar = 88200 / kBlock;  // 4/4 at 120 quarter notes a minute, 44.1 kHz

struct EditorPath : ::testing::Test {
    Instrument instrument;
    InstrumentEffect& effect = *instrument.effect;
    InstrumentEditor& editor = *effect.getInstrumentEditor();
    std::vector<float> buffers = std::vector<float>(8 * kBlock);
    float* outputs[8];

    void SetUp() override {
        host().onAutomate = nullptr;
        host().takeAutomated();
        for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
        effect.setParameter(1, 1.0f);  // MIDI trigger off: the transport drives the composer
    }
    void TearDown() override { editor.close(); }
    void play(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            advanceTransport(kBlock);
            effect.processReplacing(nullptr, outputs, kBlock);
        }
    }
    gui::CFrame& frame() { return *editor.getFrame(); }
    RangeSlider* slider(InstrumentEditor::GroupRole role, int k) {
        return static_cast<RangeSlider*>(editor.group(editor.groupOf(role)).controls[k]);
    }
    static gui::CPoint at(const gui::CView* view, float dx, int dy) {
        const gui::CRect r = view->frameRect();
        return {r.left + static_cast<int>(dx), r.top + dy};
    }
};

TEST_F(EditorPath, ReplayAndMidiTriggerExcludeEachOtherWhileTheWindowIsOpen) {
    play(2 * kBlocksPerBar);  // something recorded: Replay can be switched on
    ASSERT_FALSE(effect.getComposer()->isRecordingEmpty());
    const struct {
        bool open;
        int index;
        float value;
        float replay;  // after the next idle
        float trigger;
    } steps[] = {
        {false, 0, 1.0f, 1.0f, 1.0f},
        {false, 1, 0.0f, 1.0f, 0.0f},
        {true, 1, 1.0f, 1.0f, 1.0f},
        // The host switches the MIDI trigger on (0.0): Replay goes off.
        {true, 1, 0.0f, 0.0f, 0.0f},
        // The host switches Replay on: the MIDI trigger goes off.
        {true, 0, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& s : steps) {
        if (s.open && !editor.getFrame()) {
            ASSERT_TRUE(editor.openOffscreen());
        }
        effect.setParameter(s.index, s.value);
        effect.dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(effect.getParameter(0), s.replay) << s.open << ' ' << s.index << ' ' << s.value;
        EXPECT_EQ(effect.getParameter(1), s.trigger) << s.open << ' ' << s.index << ' ' << s.value;
        if (!s.open) continue;
        EXPECT_EQ(editor.replay()->getState(), s.replay == 1.0f);
        EXPECT_EQ(editor.midi()->getState(), s.trigger == 1.0f);
    }
    // The host heard the editor's corrections as automation.
    bool heardTriggerOff = false;
    for (const Report& r : host().takeAutomated()) heardTriggerOff |= r.index == 1 && r.value == 1.0f;
    EXPECT_TRUE(heardTriggerOff);
}

TEST_F(EditorPath, DraggingARangePairMovesBothValuesInTheInstrument) {
    effect.setParameter(3, 0.2f);
    effect.setParameter(4, 0.8f);
    ASSERT_TRUE(editor.openOffscreen());
    RangeSlider* low = slider(InstrumentEditor::oscillators, 0);
    RangeSlider* high = slider(InstrumentEditor::oscillators, 1);
    ASSERT_EQ(low->getValue(), 0.2f);
    host().takeAutomated();
    // Pressed half-way between the handles, moved 16 pixels right: both move by 16/81.
    frame().mouseDown(at(low, 40.5f, 4), gui::kLButton);
    frame().mouseMoved(at(low, 56.5f, 4), gui::kLButton);
    frame().mouseUp(at(low, 56.5f, 4), 0);
    EXPECT_NEAR(effect.getParameter(3), 0.2f + 16.0f / 81, 1e-5f);
    EXPECT_NEAR(effect.getParameter(4), 0.8f + 16.0f / 81, 1e-5f);
    std::set<int> reported;
    for (const Report& r : host().takeAutomated()) reported.insert(r.index);
    EXPECT_EQ(reported, (std::set<int>{3, 4}));

    // The high member pulled below the low one: the instrument keeps low <= high and
    // the low slider follows at the next idle.
    frame().mouseDown(at(high, 5, 4), gui::kLButton);
    frame().mouseUp(at(high, 5, 4), 0);
    const float highNow = effect.getParameter(4);
    EXPECT_LT(highNow, 0.1f);
    EXPECT_EQ(effect.getParameter(3), highNow);
    EXPECT_NE(low->getValue(), highNow);
    editor.idle();
    EXPECT_EQ(low->getValue(), highNow);
}

TEST_F(EditorPath, SelectingAnInstrumentShowsItsValues) {
    ParameterLayout layout{};
    effect.getParameterLayout(layout);
    const int a2 = layout.rangeBlock(2);
    effect.setParameter(a2 + 8, 0.25f);   // attack low
    effect.setParameter(a2 + 9, 0.75f);   // attack high
    effect.setParameter(a2 + 46, 0.6f);   // chorus mix
    effect.setParameter(layout.composerBlock(2) + 2, 0.9f);  // repeat
    ASSERT_TRUE(editor.openOffscreen());
    const BitmapButton* second = editor.instrumentSelector()->button(2);
    const gui::CRect r = second->frameRect();
    frame().mouseDown({r.left + 3, r.top + 3}, gui::kLButton);
    frame().mouseUp({r.left + 3, r.top + 3}, 0);
    EXPECT_EQ(editor.shownInstrument(), 2);
    EXPECT_EQ(slider(InstrumentEditor::envelope, 0)->getValue(), 0.25f);
    EXPECT_EQ(slider(InstrumentEditor::envelope, 1)->getValue(), 0.75f);
    EXPECT_EQ(slider(InstrumentEditor::chorusSettings, 0)->getValue(), 0.6f);
    EXPECT_EQ(slider(InstrumentEditor::loopSettings, 0)->getValue(), 0.9f);
    // And a move now changes instrument 2.
    frame().wheel(at(slider(InstrumentEditor::chorusSettings, 0), 45, 6), -1.0f, 0);
    EXPECT_NEAR(effect.getParameter(a2 + 46), 0.5f, 1e-6f);
}

TEST_F(EditorPath, PlayedPhraseBarLightsWhileTheTransportRuns) {
    ParameterLayout layout{};
    effect.getParameterLayout(layout);
    const int k0 = layout.composerBlock(0);
    ASSERT_TRUE(editor.openOffscreen());
    const auto litBar = [&] {
        int shown = 0;
        for (int b = 0; b < InstrumentEditor::kBars; ++b)
            if (editor.barButton(b)->isHighlighted()) shown = shown ? -1 : b + 1;
        return shown;
    };
    const auto playBars = [&](int bars) {
        std::vector<int> seen;
        for (int bar = 0; bar < bars; ++bar) {
            play(kBlocksPerBar);
            effect.dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
            seen.push_back(litBar());
        }
        return seen;
    };
    // Looping over all six phrase bars: the bar played lights once the loop starts.
    effect.setParameter(k0 + 7, 0.984375f);
    effect.setParameter(k0 + 2, 1.0f);
    const std::vector<int> looping = playBars(12);
    EXPECT_EQ(looping.front(), 0);
    EXPECT_GE(looping.back(), 1);
    EXPECT_LE(looping.back(), 6);
    // Another instrument shown: instrument 0's bars do not light its buttons.
    editor.selectInstrument(1);
    for (int shown : playBars(4)) EXPECT_EQ(shown, 0);
    editor.selectInstrument(0);
    // Back to live composing: the light goes out at a bar crossing.
    effect.setParameter(k0 + 2, 0.0f);
    EXPECT_EQ(playBars(8).back(), 0);
}

}  // namespace
