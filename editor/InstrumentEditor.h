// The plug-in's editor: a fixed 790 x 501 window of ten titled panels on a
// textured background, showing one instrument at a time. It is told every
// parameter change (and the phrase bar an instrument plays, as the pseudo-index
// 15000) and reflects it in its window. Rows of sliders are bound to parameter
// ranges through the slider-group table.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorInstrument.h"
#include "editor/ParameterLayout.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CControlListener.h"

namespace gui {
class CControl;
class CViewContainer;
}  // namespace gui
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

    // The panels, in the order they are created and drawn.
    enum Panel { rhythm, loop, synthesizer, sampler, filter, panorama, chorus, scale, titleStrip, reverb, kPanelCount };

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

    bool open(void* parentWindow) override;
    void close() override;
    // The base's idle, then a requested message box.
    void idle() override;

    void setParameter(int index, float value) override;
    // Every control's listener: a control bound to a parameter (tag below 10000)
    // sends its value to the instrument as an automated change.
    void valueChanged(gui::CControl* control) override;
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
    ValueLabel* lastDisplay() const { return lastDisplayMade; }
    const ParameterLayout& parameterLayout() const { return layout; }
    int noteOffset() const { return noteOffset_; }
    int noteCount() const { return noteCount_; }
    int lastParameterIndex() const { return lastIndex; }
    float lastParameterValue() const { return lastValue; }
    // The message asked for since the last close (shown or still to be shown).
    std::string message() const;

private:
    void loadBitmaps();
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
    int currentInstrument = 0;
    int noteOffset_ = 0;
    int noteCount_ = 0;
    int lastIndex = -1;
    float lastValue = 0.0f;

    // The message box request: none -> writing -> ready (audio or any thread),
    // ready -> shown (idle), back to none at close.
    enum MessageState { kNoMessage, kWritingMessage, kMessageReady, kMessageShown };
    std::atomic<int> messageState{kNoMessage};
    char messageText[kMessageSize] = {};
};
