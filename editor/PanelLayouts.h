// What each panel of the editor window holds, as data: the slider groups with their
// value displays, the single sliders, the rows of buttons, the name labels in front
// of the slider rows and the captions. Rectangles are relative to the panel. The
// editor builds the window from these tables and rebinds the groups from them when
// it shows another instrument; the Sampler panel's rows are built by SamplerPanel.
#pragma once

#include <cstdint>
#include <span>

#include "editor/InstrumentEditor.h"
#include "platform/gui/Geometry.h"

namespace panel_layouts {

using Panel = InstrumentEditor::Panel;
using GroupRole = InstrumentEditor::GroupRole;
using Single = InstrumentEditor::SingleSlider;

// The first parameter of a per-instrument block of the shown instrument.
enum class Base { none, sound, composer, scale, rhythm };

// A group of low/high pairs (count sliders, two per pair) or of single sliders.
struct GroupLayout {
    GroupRole role;
    Panel panel;
    bool pairs;
    int count;
    Base base;
    int32_t offset;  // first tag = base + offset
    int x;
    int y;
    int32_t step;
    bool reversed;  // first parameter at the bottom
};

// What a value display does after it is made.
enum class Scaling { plain, range, notes };

// A value display right of control `which` of a group (every control, or every pair,
// when which < 0).
struct DisplayLayout {
    GroupRole role;
    int which;
    int width;
    float maximum;
    const char* unit;
    bool integer;
    Scaling scaling = Scaling::plain;
    float low = 0.0f;  // the shown range for Scaling::range
    float high = 0.0f;
    bool squared = false;
};

// A slider of the editor's own (tags 10000 and up), with or without a display.
struct SingleSliderLayout {
    Single which;
    Panel panel;
    gui::CRect rect;
    int handle;
    int32_t tag;
    int displayWidth;  // 0: no display
    float displayMaximum;
    const char* displayUnit;
};

// How a row of buttons gets its values.
enum class ButtonValue { bound, index, zero };

// count buttons of width x height from (x, y), dx apart.
struct ButtonRowLayout {
    InstrumentEditor::ButtonRole role;
    Panel panel;
    int x;
    int y;
    int width;
    int height;
    int count;
    int dx;
    Base base;  // none: the tag is absolute
    int32_t tag;
    int32_t tagStep;
    bool toggle;
    ButtonValue value;
    bool subIndexed;  // the button's place in the row is its subIndex
    int off;
    int on;
    int highlightOff;  // 0: no highlight pictures
    int highlightOn;
};

// A plain label over the panel-coloured patch.
struct LabelLayout {
    Panel panel;
    gui::CRect rect;
    const char* text;
};

// A name in front of a slider row: from x 4 to the slider's left edge; a pair's name
// reaches 12 pixels below the low member.
struct NameLayout {
    Panel panel;
    int sliderLeft;
    int top;
    bool pair;
    const char* text;
};

// A transparent caption of the title strip at (x, y).
struct CaptionLayout {
    int x;
    int y;
    const char* text;
};

std::span<const GroupLayout> groups();
std::span<const DisplayLayout> displays();
std::span<const SingleSliderLayout> singleSliders();
std::span<const ButtonRowLayout> buttonRows();
std::span<const LabelLayout> labels();
std::span<const NameLayout> names();
std::span<const CaptionLayout> captions();

}  // namespace panel_layouts
