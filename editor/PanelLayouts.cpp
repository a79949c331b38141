/*
 * Holds the contents of the editor's panels as constant tables and hands them out as spans.
 * Parameter places are mostly offsets from a per-instrument base, so selectInstrument can rebind a
 * group by adding its offset to the new instrument's base. Display rows refer to their sliders by
 * group role, while names, labels and captions only repeat coordinates, so moving a group means
 * moving its names by hand. The rows are positional: their values must follow the field order of
 * the structs in the header.
 */
#include "editor/PanelLayouts.h"

namespace panel_layouts {

namespace {

using E = InstrumentEditor;

// Sound settings are low/high pairs of indices: channel parameter p starts at 2p.
constexpr GroupLayout kGroups[] = {
    {E::oscillators, E::synthesizer, true, 8, Base::sound, 0, 46, 17, 1, false},
    {E::envelope, E::synthesizer, true, 8, Base::sound, 8, 46, 82, 1, false},
    {E::sweep, E::filter, true, 6, Base::sound, 16, 59, 28, 1, false},
    {E::filterShape, E::filter, true, 6, Base::sound, 24, 59, 77, 1, false},
    {E::panning, E::panorama, true, 2, Base::sound, 30, 59, 17, 1, false},
    // The effects act on the whole channel: only the low value of each pair is used.
    {E::chorusSettings, E::chorus, false, 8, Base::sound, 46, 59, 18, 2, false},
    {E::reverbSettings, E::reverb, false, 6, Base::sound, 64, 55, 19, 2, false},
    {E::noteRange, E::scale, true, 2, Base::composer, 0, 54, 17, 1, false},
    // Both scale columns run upwards like the keyboard drawn beside them.
    {E::upperScale, E::scale, false, 7, Base::scale, 5, 54, 39, 1, true},
    {E::lowerScale, E::scale, false, 5, Base::scale, 0, 54, 135, 1, true},
    {E::loopSettings, E::loop, false, 5, Base::composer, 2, 69, 17, 1, false},
};

// The second value counts sliders, not pairs, so the pairs of a group are reached by 0, 2, 4 and
// so on: envelope 4 is the third pair, at sound offset 8 + 4 = 12, in the row named "sustain". In
// a single-slider group it counts rows, and the parameter follows from the step: reverb 2 is at 64
// + 2 * 2 = 68. A range may run downwards, as the filter mix does from 100 to 0. A slider with no
// row here, such as the last reverb one, gets no display from this table.
constexpr DisplayLayout kDisplays[] = {
    {E::oscillators, -1, 73, 100, "%", true},
    {E::envelope, 0, 77, 1000, "ms", true},
    {E::envelope, 2, 77, 1000, "ms", true},
    {E::envelope, 4, 77, 100, "%", true},
    {E::envelope, 6, 77, 1000, "ms", true},
    {E::sweep, 0, 80, 22, "kHz", false, Scaling::range, 0.044f, 8.7f, true},
    {E::sweep, 2, 80, 22, "kHz", false, Scaling::range, 0.044f, 8.7f, true},
    {E::sweep, 4, 80, 1000, "ms", true},
    {E::filterShape, 0, 80, 1000, "", false, Scaling::range, 2.2f, 75.0f},
    {E::filterShape, 2, 80, 1000, "", false, Scaling::range, 3.5f, 11.0f},
    {E::filterShape, 4, 80, 100, "%", true, Scaling::range, 100.0f, 0.0f},
    {E::chorusSettings, 0, 45, 100, "%", true},
    {E::chorusSettings, 1, 45, 25, "ms", false},
    {E::chorusSettings, 2, 45, 4, "Hz", false},
    {E::chorusSettings, 3, 45, 50, "%", true},
    {E::chorusSettings, 4, 45, 25, "ms", false},
    {E::chorusSettings, 5, 45, 4, "Hz", false},
    {E::chorusSettings, 6, 45, 50, "%", true},
    {E::chorusSettings, 7, 45, 50, "%", true},
    {E::reverbSettings, 0, 80, 100, "%", true, Scaling::range, 75.0f, 98.5f},
    {E::reverbSettings, 1, 80, 100, "%", true},
    {E::reverbSettings, 2, 80, 100, "m", false, Scaling::range, 10.0f, 100.0f},
    {E::reverbSettings, 3, 80, 100, "%", true},
    {E::reverbSettings, 4, 80, 100, "%", true},
    {E::noteRange, 0, 55, 1, nullptr, true, Scaling::notes},
    {E::upperScale, -1, 55, 100, "%", true},
    {E::lowerScale, -1, 55, 100, "%", true},
    {E::loopSettings, -1, 37, 100, "%", true},
};

// The tags must equal kTriggerTag, kDensityTag and kLengthTag, since valueChanged chooses the
// command by them; a slider with an unknown command tag would do nothing. They are the same for
// each instrument, so these sliders are refreshed by value and not rebound.
constexpr SingleSliderLayout kSingleSliders[] = {
    // Shows twice its parameter: the filter triggers on the upper half of the range.
    {E::trigger, E::filter, {59, 16, 149, 28}, 120, 10006, 80, 100, "%"},
    {E::density, E::rhythm, {49, 22, 139, 34}, 111, 10011, 0, 0, nullptr},
    {E::length, E::rhythm, {49, 38, 139, 50}, 111, 10012, 0, 0, nullptr},
};

// Orange (159) marks the active state of the title strip's switches; the MIDI trigger
// is active at 0.0, so its pictures are the other way round.
constexpr ButtonRowLayout kButtonRows[] = {
    {E::midiButton, E::titleStrip, 298, 3, 13, 9, 1, 0, Base::none, 1, 0, true, ButtonValue::bound, false, 159, 117, 0, 0},
    {E::replayButton, E::titleStrip, 298, 16, 13, 9, 1, 0, Base::none, 0, 0, true, ButtonValue::bound, false, 117, 159, 0, 0},
    {E::instrumentOnButton, E::titleStrip, 422, 12, 13, 9, 1, 0, Base::composer, 14, 0, true, ButtonValue::bound, false, 117, 159, 0, 0},
    {E::selectorButtons, E::titleStrip, 565, 12, 10, 9, 4, 28, Base::none, 10009, 0, true, ButtonValue::index, false, 117, 159, 0, 0},
    {E::barButtons, E::loop, 79, 84, 13, 10, 6, 15, Base::none, 10100, 1, true, ButtonValue::zero, false, 117, 119, 124, 125},
    {E::composeButtons, E::loop, 79, 99, 13, 10, 6, 15, Base::none, 10010, 0, false, ButtonValue::zero, true, 117, 119, 0, 0},
    {E::composeAllButton, E::loop, 79, 114, 13, 10, 1, 0, Base::none, 10008, 0, false, ButtonValue::zero, false, 117, 119, 0, 0},
};

// Each label ends at x 79, where the Loop panel's buttons begin, and starts 2 pixels above its
// row: 82 for the buttons at 84.
constexpr LabelLayout kLabels[] = {
    {E::loop, {6, 82, 79, 92}, "bar on"},
    {E::loop, {6, 97, 79, 107}, "compose"},
    {E::loop, {6, 112, 79, 122}, "compose all"},
};

// The left edge and top repeat those of the slider row being named. Rows of pairs are 16 pixels
// apart and rows of single sliders 12: "sustain" is at 82 + 2 * 16 = 114, and the reverb's "size"
// at 19 + 2 * 12 = 43. The trigger, density and length names take theirs from the rectangles in
// kSingleSliders.
constexpr NameLayout kNames[] = {
    {E::synthesizer, 46, 82, true, "attack"},
    {E::synthesizer, 46, 98, true, "decay"},
    {E::synthesizer, 46, 114, true, "sustain"},
    {E::synthesizer, 46, 130, true, "release"},
    {E::filter, 59, 16, false, "trigger"},
    {E::filter, 59, 28, true, "f1"},
    {E::filter, 59, 44, true, "f2"},
    {E::filter, 59, 60, true, "tSweep"},
    {E::filter, 59, 77, true, "resonance"},
    {E::filter, 59, 93, true, "quality"},
    {E::filter, 59, 109, true, "mix"},
    {E::chorus, 59, 18, false, "mix"},
    {E::chorus, 59, 30, false, "delay R"},
    {E::chorus, 59, 42, false, "freq   R"},
    {E::chorus, 59, 54, false, "fb      R"},
    {E::chorus, 59, 66, false, "delay L"},
    {E::chorus, 59, 78, false, "freq   L"},
    {E::chorus, 59, 90, false, "fb      L"},
    {E::chorus, 59, 102, false, "cross fb"},
    {E::reverb, 55, 19, false, "feedback"},
    {E::reverb, 55, 31, false, "damping"},
    {E::reverb, 55, 43, false, "size"},
    {E::reverb, 55, 55, false, "early ref"},
    {E::reverb, 55, 67, false, "width"},
    {E::reverb, 55, 79, false, "mix"},
    {E::scale, 54, 17, true, "range"},
    {E::rhythm, 49, 22, false, "density"},
    {E::rhythm, 49, 38, false, "length"},
    {E::loop, 69, 17, false, "repeat"},
    {E::loop, 69, 29, false, "new note"},
    {E::loop, 69, 41, false, "rewrite"},
    {E::loop, 69, 53, false, "new sound"},
    {E::loop, 69, 65, false, "rewrite"},
};

// The digits stand 12 pixels left of the selector buttons and share their spacing of 28: button 2
// is at 565 + 28 = 593, its digit at 581.
constexpr CaptionLayout kCaptions[] = {
    {246, 2, "Midi On"}, {246, 15, "Replay"}, {332, 11, "Instrument On"}, {452, 11, "Show Instrument"},
    {553, 11, "1"},      {581, 11, "2"},      {609, 11, "3"},             {637, 11, "4"},
};

}  // namespace

// The spans view arrays that live as long as the program, and carry their lengths, so a loop over
// one picks up an added row. A new group also needs its own GroupRole, because the editor stores
// group indices by role.
std::span<const GroupLayout> groups() { return kGroups; }
std::span<const DisplayLayout> displays() { return kDisplays; }
std::span<const SingleSliderLayout> singleSliders() { return kSingleSliders; }
std::span<const ButtonRowLayout> buttonRows() { return kButtonRows; }
std::span<const LabelLayout> labels() { return kLabels; }
std::span<const NameLayout> names() { return kNames; }
std::span<const CaptionLayout> captions() { return kCaptions; }

}  // namespace panel_layouts
