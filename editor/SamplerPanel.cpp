/*
 * Carries sample slot settings between the instrument and the controls that show them. build
 * creates the controls and fills them through showInstrument and refreshSamplerRow, while
 * valueChanged goes the other way, finding the slot from a control's tag or value and writing to
 * the instrument. A non-null panel is the sign that the row pointers may be followed, so build
 * sets it before filling the rows and forget clears both. Calls on slots differ in argument order:
 * status, gain and enabled take the slot before the instrument, file and pitch the instrument
 * before the slot.
 */
#include "editor/SamplerPanel.h"

#include <cmath>
#include <cstdio>

#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/EditorInstrument.h"
#include "editor/EditorPictures.h"
#include "editor/InstrumentEditor.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/BaseName.h"
#include "platform/audio/SampleFileTypes.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"

namespace {

constexpr gui::CColor kErrorColor{255, 148, 0};
constexpr int kFontSize = 11;
constexpr int kRowHeight = 48;
constexpr int kFirstRowTop = 19;
constexpr int kSemitoneButtons = 12;
// Relative slack of one part in a million, tiny beside the semitone step of 0.0594631, so a real
// fine setting is not rounded away.
constexpr double kPitchTolerance = 1e-6;
// The status of a slot whose file is loaded and usable.
constexpr int kLoaded = 0;

using namespace pictures;

// A control's value as a slot or a button value; NaN and far values land outside 0 .. 3.
int wholeValue(float v) { return v > -1.0f && v < 1000.0f ? static_cast<int>(v) : -1; }

// Guards the unchecked rows[k] and also turns away the -1 that wholeValue gives for an unusable
// value.
bool validSlot(int k) { return k >= 0 && k < SamplerPanel::kSlots; }

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

SamplerPanel::SamplerPanel(gui::AEffGUIEditor* editor, EditorInstrument* instrument, gui::CControlListener* listener)
    : editor(editor), slots(instrument), listener(listener) {}

SamplerPanel::~SamplerPanel() { forget(); }

// Calling forget first frees the button groups of an earlier build. A null target leaves the panel
// unbuilt, and the methods that touch rows then return early.
void SamplerPanel::build(TitledPanel* target, const std::function<gui::CBitmap*(int)>& picture) {
    forget();
    panel = target;
    if (!panel) return;
    const gui::CColor color = InstrumentEditor::kValueTextColor;
    for (int k = 0; k < kSlots; ++k) {
        Row& r = rows[k];
        const int y0 = kFirstRowTop + kRowHeight * k;
        const float slot = static_cast<float>(k);

        r.name = new ValueLabel(4, y0, picture(kNameField), color, kFontSize, "-");
        panel->addView(r.name);
        panel->addView(new ValueLabel({133, y0, 148, y0 + 10}, picture(kLabelPatch), color, kFontSize, "on"));
        // The "on" and "load" buttons share one tag across the rows and carry the slot as their
        // value; the other controls carry it in the tag.
        r.on = new BitmapButton({148, y0, 161, y0 + 10}, listener, kOnTag, picture(kButtonOff), picture(kButtonOn),
                                true, slot);
        panel->addView(r.on);
        panel->addView(new ValueLabel({167, y0, 193, y0 + 10}, picture(kLabelPatch), color, kFontSize, "load"));
        r.load = new BitmapButton({193, y0, 206, y0 + 10}, listener, kLoadTag, picture(kButtonOff),
                                  picture(kButtonOn), false, slot);
        panel->addView(r.load);

        r.pitch = new ValueLabel(4, y0 + 14, picture(kShortField), color, kFontSize, "pitch: ");
        panel->addView(r.pitch);
        r.semitones = new ButtonGroup(panel, kSemitoneButtons, listener, kSemitoneTag + k);
        r.semitones->createButtons(66, y0 + 16, 0, 0, picture(kSemitoneOff), picture(kSemitoneOn), true);
        r.semitones->selectValue(kUntransposed);
        r.fine = new RangeSlider({142, y0 + 14, 194, y0 + 26}, listener, kFineTag + k, 142, 182, picture(kSingleHandle),
                                 picture(kFineTrack));
        r.fine->setValue(1.0f);
        panel->addView(r.fine);

        r.gain = new ValueLabel(4, y0 + 28, picture(kShortField), color, kFontSize, "vol: ");
        panel->addView(r.gain);
        r.gainSlider = new RangeSlider({68, y0 + 28, 158, y0 + 40}, listener, kGainTag + k, 68, 146,
                                       picture(kSingleHandle), picture(kSingleTrack));
        panel->addView(r.gainSlider);
    }
    // Fills the new rows from the slots. The shown instrument survives forget, so a reopened
    // window comes back to it.
    showInstrument(instrument);
}

void SamplerPanel::forget() {
    for (Row& r : rows) {
        // The row owns only the button group; the views were handed to the panel and must not be
        // deleted here.
        delete r.semitones;
        r = Row{};
    }
    panel = nullptr;
}

// Works without a window too: the number is kept and the next build shows it.
void SamplerPanel::showInstrument(int shown) {
    instrument = shown;
    for (int k = 0; k < kSlots; ++k) refreshSamplerRow(k);
}

bool SamplerPanel::valueChanged(gui::CControl* control) {
    const int32_t tag = control->getTag();
    const float v = control->getValue();
    if (tag >= kGainTag && tag < kGainTag + kSlots) {
        const int k = tag - kGainTag;
        // The slider runs opposite to the gain: value 0.25 stores 0.75, and showGain then reads
        // that back and writes "vol: 75 %".
        slots->setSampleGain(1.0f - v, k, instrument);
        showGain(k);
    } else if (tag >= kFineTag && tag < kFineTag + kSlots) {
        applyPitch(tag - kFineTag);
    } else if (tag >= kSemitoneTag && tag < kSemitoneTag + kSlots) {
        const int k = tag - kSemitoneTag;
        // Must come before applyPitch, which reads the semitone from the group and not from the
        // control that sent the event.
        if (built()) rows[k].semitones->selectValue(v);
        applyPitch(k);
    } else if (tag == kLoadTag) {
        openSampleDialog(wholeValue(v));
    } else if (tag == kOnTag) {
        const int k = wholeValue(v);
        if (!validSlot(k)) return true;
        auto* button = static_cast<BitmapButton*>(control);
        // A slot with no loaded file cannot be switched on: the button drops back to off and the
        // instrument is not told.
        const bool usable = slots->getSampleStatus(k, instrument) == kLoaded &&
                            !slots->getSampleFile(instrument, k).empty();
        if (usable)
            slots->setSampleEnabled(button->getState() ? 1 : 0, k, instrument);
        else
            button->setState(false);
    } else {
        return false;
    }
    return true;
}

void SamplerPanel::refreshSamplerRow(int k) {
    if (!built() || !validSlot(k)) return;
    Row& r = rows[k];
    showGain(k);
    const std::string name = slots->getSampleFile(instrument, k);
    const int status = slots->getSampleStatus(k, instrument);
    const std::string base(baseName(name));
    // A failed file is reported as an error only if baseName cut something off its stored name; a
    // bare or empty name then shows a dash, as does a loaded slot without a name.
    if (!name.empty() && status == kLoaded)
        r.name->setText(base.c_str());
    else if (status != kLoaded && base.size() != name.size())
        r.name->setText(("error: " + base).c_str(), true, kErrorColor);
    else
        r.name->setText("-");
    r.on->setState(slots->getSampleEnabled(k, instrument) != 0);
    showPitch(k);
    panel->invalid();
}

void SamplerPanel::showGain(int k) {
    if (!built() || !validSlot(k)) return;
    const float g = slots->getSampleGain(k, instrument);
    rows[k].gainSlider->setValue(1.0f - g);
    const float percent = g * 100.0f;
    // The range test comes before the conversion because casting NaN or a huge float to int is
    // undefined; such gains show as 0.
    const int shown = percent > -1000.0f && percent < 1000.0f ? static_cast<int>(percent) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "vol: %02d %%", shown);
    rows[k].gain->setText(text);
}

// Interpolates linearly between two neighbouring semitones, and showPitch inverts the same
// formula. Button value 8 with the slider at 0.5 gives s = 2 and f = 0.5: the field reads 2.50 and
// the factor is 1.12246 x 1.02973, about 1.156.
void SamplerPanel::applyPitch(int k) {
    if (!built() || !validSlot(k)) return;
    Row& r = rows[k];
    const int s = wholeValue(r.semitones->selectedValue()) - kUntransposed;
    const float f = 1.0f - r.fine->getValue();
    r.pitch->setText(formatted("pitch: %0.2f", s + f).c_str());
    float x = 1.0f;
    for (int step = 0; step < s; ++step) x *= static_cast<float>(kSemitoneRatio);
    for (int step = 0; step > s; --step) x /= static_cast<float>(kSemitoneRatio);
    const float p = x * (1.0f + (static_cast<float>(kSemitoneRatio) - 1.0f) * f);
    slots->setSamplePitch(instrument, k, p);
}

// Splits the stored factor into the whole semitone at or below it and a fraction of the next step.
// A slider left at 0 on button 8 stores three whole semitones, so a later refresh shows button 9
// with the slider at 1.
void SamplerPanel::showPitch(int k) {
    if (!built() || !validSlot(k)) return;
    Row& r = rows[k];
    double p = slots->getSamplePitch(instrument, k);
    // A stored factor that is no playback rate would never end the search below.
    if (!(p > 0.0) || !std::isfinite(p)) p = 1.0;
    const double ratio = kSemitoneRatio;
    // A factor made by the buttons lands a hair off the exact power once stored in
    // single precision; it still counts as whole semitones, so it is shown on its button.
    const double whole = 1.0 + kPitchTolerance;
    int s = 0;
    double frac = 0.0;
    if (p >= 1.0) {
        double x = 1.0;
        // Climbs while another full semitone still fits. For 1.09, one step reaches 1.05946 and a
        // second would pass the target, so s = 1, frac is about 0.48 and the field reads 1.48.
        while (x < p) {
            if (x * ratio <= p * whole) {
                x *= ratio;
                ++s;
            } else {
                frac = (p / x - 1.0) / (ratio - 1.0);
                break;
            }
        }
    } else {
        // Raises p until it reaches 1, one semitone down per step. For 0.9 it passes 0.9535 and
        // stops at 1.0102, so s = -2, frac is about 0.17 and the field reads -1.83.
        do {
            p *= ratio;
            if (p > 1.0) frac = (p - 1.0) / (ratio - 1.0);
            --s;
        } while (p * whole < 1.0);
    }
    r.semitones->selectValue(static_cast<float>(s + kUntransposed));
    r.fine->setValue(static_cast<float>(1.0 - frac));
    r.pitch->setText(formatted("pitch: %0.2f", s + frac).c_str());
}

void SamplerPanel::openSampleDialog(int k) {
    if (!validSlot(k) || !editor) return;
    gui::FileSelectRequest request;
    request.title = "Sample for Instrument " + std::to_string(instrument + 1) + ", Sampler " + std::to_string(k + 1);
    gui::FileSelectRequest::FileType types{"Sample files", {}};
    for (std::string_view extension : audio::sampleFileExtensions()) types.extensions.emplace_back(extension);
    request.types.push_back(std::move(types));
    request.maxPathLength = 999;
    // The callback keeps the slot but not the instrument: loadSample uses the one shown when it
    // runs. This panel must still exist by then.
    editor->runFileSelector(request, [this, k](const std::string& path) { loadSample(path, k); });
}

void SamplerPanel::loadSample(const std::string& path, int k) {
    if (path.empty() || !validSlot(k)) return;
    // Only a first showing: refreshSamplerRow sets the button again from the stored switch, so a
    // failed load ends with it off.
    if (built()) rows[k].on->setState(true);
    slots->loadSampleFile(instrument, k, path.c_str());
    const int status = slots->getSampleStatus(k, instrument);
    // Depends on the status read after the load; asked earlier, it would describe the slot's
    // previous file.
    slots->setSampleEnabled(status == kLoaded ? 1 : 0, k, instrument);
    refreshSamplerRow(k);
}
