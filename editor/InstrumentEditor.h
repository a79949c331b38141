// The plug-in's editor: a fixed 790 x 501 window of ten titled panels on a
// textured background, showing one instrument at a time. It is told every
// parameter change (and the phrase bar an instrument plays, as the pseudo-index
// 15000) on whatever thread the change happens, and shows it in its window at the
// next idle. Rows of sliders are bound to parameter ranges through the
// slider-group table and rebound when another instrument is shown.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorInstrument.h"
#include "editor/ParameterMailbox.h"
#include "editor/SamplerPanel.h"
#include "editor/ParameterLayout.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CControlListener.h"

namespace gui {
class CControl;
class CViewContainer;
}  // namespace gui
namespace panel_layouts {
enum class Base;
}
class BitmapButton;
class ButtonGroup;
class RangeSlider;
class TitledPanel;
class ValueLabel;

class InstrumentEditor : public gui::AEffGUIEditor, public gui::CControlListener {
public:
    static constexpr int kPhraseBarIndex = 15000;
    static constexpr int kWidth = 790;
    static constexpr int kHeight = 501;
    static constexpr int kBackgroundBitmap = 108;
    // Tags from here on are the editor's own commands, not parameters.
    static constexpr int32_t kFirstCommandTag = 10000;
    static constexpr int kMaxGroups = 30;
    static constexpr int kMessageSize = 128;
    static constexpr gui::CColor kValueTextColor{90, 165, 255};
    static constexpr gui::CColor kTitleColor{85, 142, 250};

    static constexpr int32_t kTriggerTag = 10006;
    static constexpr int32_t kComposeAllTag = 10008;
    static constexpr int32_t kSelectorTag = 10009;
    static constexpr int32_t kComposeTag = 10010;
    static constexpr int32_t kDensityTag = 10011;
    static constexpr int32_t kLengthTag = 10012;
    static constexpr int32_t kBarOnTag = 10100;  // + bar 0 .. 5
    static constexpr int kBars = 6;
    static constexpr int kBarMaskScale = 64;

    // The panels, in the order they are created and drawn.
    enum Panel { rhythm, loop, synthesizer, sampler, filter, panorama, chorus, scale, titleStrip, reverb, kPanelCount };
    // The slider groups open builds, each bound to a range of the shown instrument's parameters.
    enum GroupRole {
        oscillators, envelope, sweep, filterShape, panning, chorusSettings, reverbSettings,
        noteRange, upperScale, lowerScale, loopSettings, kGroupRoles
    };
    enum SingleSlider { trigger, density, length, kSingleSliders };
    enum ButtonRole {
        midiButton, replayButton, instrumentOnButton, selectorButtons, barButtons, composeButtons, composeAllButton
    };

    // A row of controls bound to parameters firstTag, firstTag + step, ...
    struct SliderGroup {
        int32_t firstTag = 0;
        int32_t count = 0;
        int32_t step = 1;
        std::vector<gui::CControl*> controls;  // owned by the window
    };

    // effect is the effect the host talks to; instrument is what the editor reads and
    // changes; pictures is where its bitmaps come from (the plug-in's own by default).
    InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument, gui::BitmapResourceTable pictures);
    InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument);
    ~InstrumentEditor() override;

    // Builds the window showing instrument 0; false without a window (no display).
    bool open(void* parentWindow) override;
    void close() override;
    // The parameter changes and the phrase bar recorded since the last idle, a
    // requested message box, then the base's idle (redraws, the file dialog).
    void idle() override;

    // Any thread, never waits: the change is recorded and shown at the next idle.
    // Ignored while the window is closed.
    void setParameter(int index, float value) override;
    // Every control's listener: a control bound to a parameter (tag below 10000)
    // sends its value to the instrument as an automated change; the editor's own
    // tags run their commands.
    void valueChanged(gui::CControl* control) override;
    // Shows instrument n (0 .. 3): every per-instrument control is rebound to its parameters.
    void selectInstrument(int n);
    int shownInstrument() const { return currentInstrument; }
    // The Loop panel's six bar switches as one value: bar b (1 .. 6) on adds 0.5^b.
    void setBarMask(float value);
    float barMask() const;
    // Lights bar button n (1 .. 6); 0 lights none.
    void highlightBar(int n);
    void setNoteRange(int offset, int count);
    // The message box: the first message after an open covers the window's middle and
    // takes the mouse until the window closes. It may come from any thread; it is
    // shown at the next idle.
    void showMessage(const char* text);

    // Columns of low/high pairs, of single sliders (a reversed group has its first
    // parameter at the bottom), and the value displays right of a group's controls
    // (all of them when which < 0). The builders answer the group's index, -1 when
    // the table is full; a null container means the frame.
    int addRangePairs(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y);
    int addSliders(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y, int32_t step,
                   bool reversed);
    void addDisplays(gui::CViewContainer* container, int group, bool paired, int width, float maximum,
                     const char* unit, bool integer, int which);

    // A loaded picture by number; null for a number the editor does not use or while closed.
    gui::CBitmap* bitmap(int id) const;
    TitledPanel* panel(Panel which) const { return panels[which]; }
    const SliderGroup& group(int index) const { return groups[index]; }
    int getGroupCount() const { return groupCount; }
    // The index in the group table of a group open built.
    int groupOf(GroupRole role) const { return groupIndex[role]; }
    RangeSlider* singleSlider(SingleSlider which) const { return singles[which]; }
    BitmapButton* midi() const { return midiSwitch; }
    BitmapButton* replay() const { return replaySwitch; }
    BitmapButton* instrumentOn() const { return instrumentOnSwitch; }
    BitmapButton* barButton(int bar) const { return bars[bar]; }
    ButtonGroup* instrumentSelector() const { return selector.get(); }
    const SamplerPanel& samplerRows() const { return samplerPanel; }
    ValueLabel* lastDisplay() const { return lastDisplayMade; }
    const ParameterLayout& parameterLayout() const { return layout; }
    int noteOffset() const { return noteOffset_; }
    int noteCount() const { return noteCount_; }
    // The message asked for since the last close (shown or still to be shown).
    std::string message() const;

private:
    struct TagBases {
        int32_t sound;     // first sound range of the shown instrument
        int32_t composer;  // its first composer setting
        int32_t scale;     // its first scale weight
        int32_t rhythm;    // its first rhythm value
    };
    static constexpr int32_t kTriggerOffset = 22;      // the low value of the filter trigger
    static constexpr int32_t kBarMaskOffset = 7;       // in the composer block
    static constexpr int32_t kInstrumentOnOffset = 14;
    static constexpr int32_t kLengthOffset = 13;        // in the rhythm block; its complement is 12
    static constexpr int32_t kBarWeightsOffset = 16;
    static constexpr float kDensityFloor = 0.02f;

    void loadBitmaps();
    float parameter(int32_t index) const;
    void automate(int32_t index, float value);
    void computeTagBases();
    int32_t tagBase(panel_layouts::Base base) const;
    void fillPanel(Panel which);
    void buildGroups(Panel which);
    void buildSingleSliders(Panel which);
    void buildButtonRows(Panel which);
    void buildLabels(Panel which);
    void buildNames();
    ValueLabel* makeDisplay(gui::CViewContainer* parent, RangeSlider* slider, RangeSlider* partner, int width,
                            float maximum, const char* unit, bool integer);
    void retagGroup(int group, int32_t firstTag);
    void showTrigger();
    void showDensity();
    void showLength();
    // One recorded parameter change, in the window (user-interface thread).
    void reflect(int index, float value);
    int appendGroup(int32_t firstTag, int32_t step, std::vector<gui::CControl*> controls);
    gui::CViewContainer* holder(gui::CViewContainer* container);
    void showPendingMessage();

    EditorInstrument* instrument;
    ParameterLayout layout{};
    std::vector<std::unique_ptr<gui::CBitmap>> bitmaps;
    std::array<TitledPanel*, kPanelCount> panels{};
    std::array<SliderGroup, kMaxGroups> groups{};
    int groupCount = 0;
    ValueLabel* lastDisplayMade = nullptr;
    std::array<int, kGroupRoles> groupIndex{};
    std::array<RangeSlider*, kSingleSliders> singles{};
    BitmapButton* midiSwitch = nullptr;
    BitmapButton* replaySwitch = nullptr;
    BitmapButton* instrumentOnSwitch = nullptr;
    std::array<BitmapButton*, kBars> bars{};
    std::unique_ptr<ButtonGroup> selector;
    int currentInstrument = 0;
    TagBases bases{};
    int noteOffset_ = 0;
    int noteCount_ = 0;

    SamplerPanel samplerPanel;
    ParameterMailbox mailbox;
    // The instrument shown, for the threads that report phrase bars.
    std::atomic<int> barInstrument{0};

    // The message box request: none -> writing -> ready (audio or any thread),
    // ready -> shown (idle), back to none at close.
    enum MessageState { kNoMessage, kWritingMessage, kMessageReady, kMessageShown };
    std::atomic<int> messageState{kNoMessage};
    char messageText[kMessageSize] = {};
};
