// The editor between its controls and the instrument: what a user action does, how a
// recorded parameter change moves the controls, and which instrument they show.
#include <algorithm>
#include <cmath>

#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/InstrumentEditor.h"
#include "editor/PanelLayouts.h"
#include "editor/RangeSlider.h"

// Sorts controls by tag: a tag below 10000 is itself a parameter index, so the value goes straight
// to the instrument. Command tags are offered to the sampler panel first, and the switch sees only
// what neither the panel nor the bar switches took.
void InstrumentEditor::valueChanged(gui::CControl* control) {
    const int32_t tag = control->getTag();
    const float v = control->getValue();
    if (tag >= 0 && tag < kFirstCommandTag) {
        automate(tag, v);
        return;
    }
    if (samplerPanel.valueChanged(control)) return;
    if (tag >= kBarOnTag && tag < kBarOnTag + kBars) {
        // Whichever bar switch changed, all six are read again, because they share one parameter.
        automate(bases.composer + kBarMaskOffset, barMask());
        return;
    }
    switch (tag) {
    case kSelectorTag:
        selectInstrument(static_cast<int>(v));
        break;
    case kTriggerTag:
        // The slider spans the upper half of the parameter.
        automate(bases.sound + kTriggerOffset, v * 0.5f);
        break;
    case kComposeAllTag:
        if (instrument) instrument->prefill();
        break;
    case kComposeTag:
        // The six compose buttons carry the same tag, so the sub-index tells which one was
        // pressed.
        if (auto* button = dynamic_cast<BitmapButton*>(control); button && instrument)
            instrument->recomposeBar(currentInstrument, button->getSubIndex());
        break;
    case kDensityTag:
        // Each bar weight gets the same number: a slider at 0.5 writes 0.27, and at 0 a weight
        // still gets 0.02. reflect and showDensity invert this formula, so the three must change
        // together.
        for (int b = 0; b < layout.barCount; ++b)
            automate(bases.rhythm + kBarWeightsOffset + b, std::clamp(0.5f * v + kDensityFloor, 0.0f, 1.0f));
        break;
    case kLengthTag:
        // The pair is kept summing to 1: a slider at 0.75 puts 0.25 in the entry before.
        automate(bases.rhythm + kLengthOffset, v);
        automate(bases.rhythm + kLengthOffset - 1, 1.0f - v);
        break;
    default:
        break;
    }
}

void InstrumentEditor::reflect(int index, float value) {
    if (index == bases.sound + kTriggerOffset && singles[trigger]) singles[trigger]->setValue(2.0f * value);
    if (index == bases.composer + kBarMaskOffset) {
        setBarMask(value);
        return;
    }
    const int32_t barWeights = bases.rhythm + kBarWeightsOffset;
    if (index >= barWeights && index < barWeights + layout.barCount && singles[density])
        singles[density]->setValue(2.0f * (value - kDensityFloor));
    if (index == bases.rhythm + kLengthOffset && singles[length]) singles[length]->setValue(value);
    // A step-2 group's control follows both values of its pair.
    for (int g = 0; g < groupCount; ++g) {
        const SliderGroup& group = groups[g];
        const int32_t offset = index - group.firstTag;
        // In a step-2 group whose first tag is 100, index 103 has offset 3 and moves control 1.
        if (offset >= 0 && offset < group.count * group.step && offset / group.step < int32_t(group.controls.size()))
            group.controls[offset / group.step]->setValue(value);
    }
    // While the window is open, Replay and the MIDI trigger exclude each other.
    if (index == 1) {
        // MIDI is on at 0.0, so switching it on clears Replay. The exchange ends there, since 0.0
        // at index 0 asks for nothing more; the answer below, 1.0 at index 1, ends likewise.
        if (value == 0.0f) automate(0, 0.0f);
        if (midiSwitch) midiSwitch->setValue(value);
    }
    if (index == 0) {
        // Reads the parameter again instead of using the recorded value, so the switch shows what
        // the instrument holds now.
        const float stored = parameter(0);
        if (replaySwitch) replaySwitch->setValue(stored);
        if (stored == 1.0f) automate(1, 1.0f);
    }
    if (index == bases.composer + kInstrumentOnOffset && instrumentOnSwitch) instrumentOnSwitch->setValue(value);
}

void InstrumentEditor::showTrigger() {
    if (singles[trigger]) singles[trigger]->setValue(2.0f * parameter(bases.sound + kTriggerOffset));
}

// The density slider stands for all sixteen bar weights; it shows the first.
void InstrumentEditor::showDensity() {
    if (singles[density])
        singles[density]->setValue(2.0f * (parameter(bases.rhythm + kBarWeightsOffset) - kDensityFloor));
}

void InstrumentEditor::showLength() {
    if (singles[length]) singles[length]->setValue(parameter(bases.rhythm + kLengthOffset));
}

// Control k takes firstTag + k * step. The group's first tag must move with the control tags:
// valueChanged sends by the control's tag, while reflect searches by the group's.
void InstrumentEditor::retagGroup(int group, int32_t firstTag) {
    if (group < 0 || group >= groupCount) return;
    SliderGroup& g = groups[group];
    g.firstTag = firstTag;
    for (size_t k = 0; k < g.controls.size(); ++k) {
        const int32_t tag = firstTag + static_cast<int32_t>(k) * g.step;
        g.controls[k]->setTag(tag);
        g.controls[k]->setValue(parameter(tag));
    }
}

// The bases are computed before any control is rebound, because the new tags and values are found
// through them. Without a window the selection and the bases still change, but no control is
// rebound.
void InstrumentEditor::selectInstrument(int n) {
    if (n < 0 || n >= layout.instrumentCount) return;
    highlightBar(0);
    currentInstrument = n;
    barInstrument.store(n, std::memory_order_relaxed);
    computeTagBases();
    if (!getFrame()) return;
    // A bar reported for the instrument shown before is not this one's.
    mailbox.takeBar();
    if (selector) selector->selectValue(static_cast<float>(n));
    for (const panel_layouts::GroupLayout& g : panel_layouts::groups())
        retagGroup(groupIndex[g.role], tagBase(g.base) + g.offset);
    samplerPanel.showInstrument(n);
    showTrigger();
    setBarMask(parameter(bases.composer + kBarMaskOffset));
    showDensity();
    showLength();
    if (instrumentOnSwitch) {
        // This switch carries a parameter index as its tag, so it needs a new tag too; the
        // trigger, density and length sliders keep their command tags and only take new values.
        instrumentOnSwitch->setTag(bases.composer + kInstrumentOnOffset);
        instrumentOnSwitch->setValue(parameter(bases.composer + kInstrumentOnOffset));
    }
}

// Bar 1 is the highest of the six bits: 0.625 * 64 = 40, binary 101000, switches on bars 1 and 3.
void InstrumentEditor::setBarMask(float value) {
    const int bits = static_cast<int>(value * kBarMaskScale);
    for (int k = 0; k < kBars; ++k) {
        if (bars[k]) bars[k]->setState((bits >> (kBars - 1 - k)) & 1);
    }
}

// The sum is an exact binary fraction, so setBarMask recovers the same bits; all six on gives
// 0.984375, which is 63 / 64.
float InstrumentEditor::barMask() const {
    float mask = 0.0f;
    for (int k = 0; k < kBars; ++k) {
        if (bars[k] && bars[k]->getState()) mask += std::ldexp(1.0f, -(k + 1));
    }
    return mask;
}

void InstrumentEditor::highlightBar(int n) {
    for (int k = 0; k < kBars; ++k) {
        if (bars[k]) bars[k]->setHighlight(k + 1 == n);
    }
}
