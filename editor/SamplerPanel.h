// The Sampler panel's four rows, one per sample slot of the shown instrument: the
// file name (or the error of a file that failed), the "on" switch, the "load"
// button, the pitch as semitone buttons plus a fine slider, and the gain. None of
// these are host parameters: the rows read and write the instrument's sample slots.
// The editor owns the panel, is every control's listener and passes the rows' tags
// on to valueChanged here; a file dropped on the panel arrives in loadSample.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/SampleLoader.h"

namespace gui {
class AEffGUIEditor;
class CBitmap;
class CControl;
class CControlListener;
}  // namespace gui
class BitmapButton;
class ButtonGroup;
class EditorInstrument;
class RangeSlider;
class TitledPanel;
class ValueLabel;

class SamplerPanel : public SampleLoader {
public:
    static constexpr int kSlots = 4;
    static constexpr int32_t kLoadTag = 10014;
    static constexpr int32_t kOnTag = 10015;
    static constexpr int32_t kSemitoneTag = 10016;  // + slot
    static constexpr int32_t kFineTag = 10020;      // + slot
    static constexpr int32_t kGainTag = 10024;      // + slot
    // The semitone button of no transposition: button values are semitones + 6.
    static constexpr int kUntransposed = 6;
    static constexpr double kSemitoneRatio = 1.0594631;

    // editor runs the file dialog; listener (the editor) hears every control of the rows.
    SamplerPanel(gui::AEffGUIEditor* editor, EditorInstrument* instrument, gui::CControlListener* listener);
    ~SamplerPanel() override;
    SamplerPanel(const SamplerPanel&) = delete;
    SamplerPanel& operator=(const SamplerPanel&) = delete;

    // Creates the four rows' controls in panel; pictures by number.
    void build(TitledPanel* panel, const std::function<gui::CBitmap*(int)>& picture);
    // Shows the four slots of instrument.
    void showInstrument(int instrument);
    // Tags 10014 .. 10027: handles the event and answers true; any other tag: false.
    bool valueChanged(gui::CControl* control);
    // The window closed: the controls died with the frame.
    void forget();

    // From the file dialog and from a drop: loads path into slot k of the shown
    // instrument and switches the slot on if the file is usable.
    void loadSample(const std::string& path, int k) override;

    void refreshSamplerRow(int k);
    // Gain slider and field from the slot.
    void showGain(int k);
    // Sends the pitch of the semitone buttons and the fine slider to the slot.
    void applyPitch(int k);
    // Semitone buttons, fine slider and field from the slot's pitch.
    void showPitch(int k);
    // Runs the file dialog; the chosen file is loaded at a later idle.
    void openSampleDialog(int k);

    struct Row {
        ValueLabel* name = nullptr;
        BitmapButton* on = nullptr;
        BitmapButton* load = nullptr;
        ValueLabel* pitch = nullptr;
        ButtonGroup* semitones = nullptr;  // owned here; its buttons by the panel
        RangeSlider* fine = nullptr;
        ValueLabel* gain = nullptr;
        RangeSlider* gainSlider = nullptr;
    };
    const Row& row(int k) const { return rows[k]; }
    int shownInstrument() const { return instrument; }

private:
    bool built() const { return panel != nullptr; }

    gui::AEffGUIEditor* editor;
    EditorInstrument* slots;
    gui::CControlListener* listener;
    TitledPanel* panel = nullptr;
    std::array<Row, kSlots> rows{};
    int instrument = 0;
};
