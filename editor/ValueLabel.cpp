/*
 * Keeps an optional text and paints it, either set directly through setText or derived from one or
 * two sliders. For a slider display, valueChanged forwards the event and then calls updateText,
 * which formats the current slider values with valueText or noteName and stores the result through
 * setText. Changing the range or the note mode does not rewrite the text, so updateText has to
 * follow.
 */
#include "editor/ValueLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "editor/RangeSlider.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

using gui::CBitmap;
using gui::CColor;
using gui::CRect;

namespace {

constexpr int kSmallestFontSize = 8;

// Indexed by semitone above C; %d takes the octave.
constexpr const char* kNoteNames[12] = {"C %d", "C#%d", "D %d", "D#%d", "E %d", "F %d",
                                        "F#%d", "G %d", "G#%d", "A %d", "A#%d", "B %d"};

// Truncated toward zero; NaN counts as 0 and infinities stop at the ends, so a
// broken value never reaches an undefined conversion.
int64_t truncated(double x) {
    // Tested first because fmin ignores a NaN and would return the upper limit.
    if (std::isnan(x)) return 0;
    // The 32-bit limit lets callers narrow the result to int and add note offsets in 64 bits
    // without overflow.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, x)));
}

CRect bitmapRect(int x, int y, const CBitmap* bitmap) {
    return {x, y, x + (bitmap ? bitmap->getWidth() : 0), y + (bitmap ? bitmap->getHeight() : 0)};
}

// Starts at the slider's right edge and reaches down to the partner's bottom, so one display spans
// both sliders of a pair.
CRect displayRect(const RangeSlider* slider, const RangeSlider* partner, int width) {
    const CRect& own = slider->getViewSize();
    const int bottom = partner ? partner->getViewSize().bottom : own.bottom;
    return {own.right, own.top, own.right + width, bottom};
}

std::optional<std::string> copied(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

ValueLabel::ValueLabel(const CRect& size, CBitmap* bitmap, CColor color, int fontSize, const char* text)
    : CView(size), text(copied(text)), textRect(size), textColor(color), fontSize(fontSize) {
    background = bitmap;
}

ValueLabel::ValueLabel(int x, int y, CBitmap* bitmap, CColor color, int fontSize, const char* text)
    : ValueLabel(bitmapRect(x, y, bitmap), bitmap, color, fontSize, text) {}

ValueLabel::ValueLabel(int left, int top, int right, int bottom, CColor color, int fontSize, const char* text)
    : ValueLabel(CRect{left, top, right, bottom}, nullptr, color, fontSize, text) {
    transparent = true;
}

ValueLabel::ValueLabel(const CRect& size, CColor background, CColor color, int fontSize, int insetX, int insetY,
                       const char* text)
    : ValueLabel(size, nullptr, color, fontSize, text) {
    backgroundColor = background;
    textRect = {size.left + insetX, size.top + insetY, size.right - insetX, size.bottom - insetY};
}

ValueLabel::ValueLabel(RangeSlider* slider, RangeSlider* partner, int width, float maximum, bool integer,
                       const char* unit, CBitmap* bitmap, CColor color, int fontSize)
    : ValueLabel(displayRect(slider, partner, width), bitmap, color, fontSize, nullptr) {
    this->slider = slider;
    this->partner = partner;
    range = maximum;
    this->integer = integer;
    this->unit = copied(unit);
    // One digit of field width per decade of the maximum; with two decimals the
    // field never pads, so the width only records the display's scale.
    int digits = 0;
    // A maximum of 100 yields " %3.2f": 0.1f lies slightly above 0.1, so the third round still
    // sees just over 1. The cap ends the loop for an infinite maximum and keeps the format within
    // its buffer.
    for (double x = maximum; x > 1.0 && digits < 40; x *= static_cast<double>(0.1f)) ++digits;
    std::snprintf(format, sizeof format, " %%%d.2f", digits);
}

// Copies the text, so the caller's buffer may go away at once. A later call without its own colour
// returns to the normal one.
void ValueLabel::setText(const char* newText, bool ownColorWanted, CColor color) {
    text = copied(newText);
    useOwnColor = ownColorWanted;
    ownColor = color;
    setDirty();
}

// With minimum 20, maximum 120 and squaring, a slider at 0.5 shows 0.25 x 100 + 20 = 45. The
// number format keeps the width chosen in the constructor.
void ValueLabel::setRange(float newMinimum, float maximum, bool isSquared) {
    minimum = newMinimum;
    range = maximum - newMinimum;
    squared = isSquared;
}

void ValueLabel::setNoteMode(int offset, int count) {
    noteMode = true;
    noteOffset = offset;
    noteCount = count;
}

std::string ValueLabel::noteName(float value, int offset, int count) {
    // The 9 is the place of A in the name table, since offset counts from A.
    const int64_t n = truncated(static_cast<double>(count) * value) + offset + 9;
    // Rounds down for negative notes too, which keeps the table index within 0 to 11. An n of -11
    // gives octave -1 and index 1, "C#-1"; plain division would give octave 0 and a negative
    // index.
    const int64_t octave = n >= 0 ? n / 12 : -((-n + 11) / 12);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, kNoteNames[n - 12 * octave], static_cast<int>(octave));
    return buffer;
}

std::string ValueLabel::valueText(float sliderValue) const {
    // Note mode takes precedence: squaring, range and integer display are ignored.
    if (noteMode) return noteName(sliderValue, noteOffset, noteCount);
    float x = sliderValue;
    if (squared) x = x * x;
    const float y = x * range + minimum;
    char buffer[64];
    if (integer)
        std::snprintf(buffer, sizeof buffer, " %d", static_cast<int>(truncated(y)));
    else
        std::snprintf(buffer, sizeof buffer, format, static_cast<double>(y));
    return buffer;
}

void ValueLabel::updateText() {
    if (!slider) return;
    std::string shown = valueText(slider->getValue());
    // Numbers already begin with a space and note names do not, hence the two separators. A pair
    // at 20 and 80 with unit "%" reads " 20 - 80 %".
    if (partner) shown += (noteMode ? " - " : " -") + valueText(partner->getValue());
    if (!noteMode) {
        shown += " ";
        if (unit) shown += *unit;
    }
    setText(shown.c_str());
}

void ValueLabel::valueChanged(gui::CControl* control) {
    // Goes first so that the text is built from the slider values as the listener leaves them.
    if (forwardListener) forwardListener->valueChanged(control);
    updateText();
}

void ValueLabel::draw(gui::CDrawContext* context) {
    // Without text not even the background is painted, but the view still counts as drawn.
    if (text) {
        if (background) {
            context->drawBitmap(*background, size);
        } else if (!transparent) {
            context->setFillColor(backgroundColor);
            context->fillRect(size);
        }
        // A text a little too wide is set smaller rather than losing its last characters.
        const int smallest = std::max(kSmallestFontSize, fontSize * 3 / 4);
        int shown = fontSize;
        context->setFont(gui::FontFace::big, shown);
        // The font is set again at each size because stringWidth measures with the context's
        // current one.
        while (shown > smallest && context->stringWidth(*text) > textRect.width())
            context->setFont(gui::FontFace::big, --shown);
        context->setFontColor(useOwnColor ? ownColor : textColor);
        context->drawString(*text, textRect);
    }
    setDirty(false);
}
