// The editor's one text view: static labels, fields the editor rewrites, the
// message box, and the value display right of a slider or a low/high pair, which
// listens to its slider(s) and shows their value in the setting's unit or as note
// names. Text a little wider than its rectangle is set up to a quarter smaller;
// what still does not fit is clipped.
#pragma once

#include <optional>
#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CView.h"

class RangeSlider;

class ValueLabel : public gui::CView, public gui::CControlListener {
public:
    // A label over a bitmap.
    ValueLabel(const gui::CRect& size, gui::CBitmap* bitmap, gui::CColor color, int fontSize, const char* text);
    // A field at (x, y) as large as its bitmap.
    ValueLabel(int x, int y, gui::CBitmap* bitmap, gui::CColor color, int fontSize, const char* text);
    // A transparent caption.
    ValueLabel(int left, int top, int right, int bottom, gui::CColor color, int fontSize, const char* text);
    // The message box: filled with background, text inset by insetX and insetY.
    ValueLabel(const gui::CRect& size, gui::CColor background, gui::CColor color, int fontSize, int insetX, int insetY,
               const char* text);
    // The value display of slider (and of its high member partner, if any), right of it,
    // showing 0 .. maximum. No text until updateText.
    ValueLabel(RangeSlider* slider, RangeSlider* partner, int width, float maximum, bool integer, const char* unit,
               gui::CBitmap* bitmap, gui::CColor color, int fontSize);

    // Null text shows nothing. useOwnColor draws it in ownColor instead of the text colour.
    void setText(const char* newText, bool useOwnColor = false, gui::CColor ownColor = {});
    const std::optional<std::string>& getText() const { return text; }
    // Shown value = slider value (squared first if asked) x (maximum - minimum) + minimum.
    void setRange(float minimum, float maximum, bool squared);
    // Shows note names of a table of count notes whose lowest lies offset from A.
    void setNoteMode(int offset, int count);
    void updateText();
    void setForwardListener(gui::CControlListener* listener) { forwardListener = listener; }
    gui::CControlListener* getForwardListener() const { return forwardListener; }

    // As the listener of its slider(s): the change goes on to the editor first.
    void valueChanged(gui::CControl* control) override;
    void draw(gui::CDrawContext* context) override;

    // The note name of a slider value, e.g. "C#-1".
    static std::string noteName(float value, int offset, int count);

private:
    std::string valueText(float sliderValue) const;

    std::optional<std::string> text;
    gui::CRect textRect;
    gui::CColor backgroundColor{};
    gui::CColor textColor;
    int fontSize;
    bool transparent = false;
    bool useOwnColor = false;
    gui::CColor ownColor{};

    RangeSlider* slider = nullptr;
    RangeSlider* partner = nullptr;
    float minimum = 0.0f;
    float range = 0.0f;
    bool integer = false;
    bool squared = false;
    std::optional<std::string> unit;
    char format[16] = " %.2f";
    bool noteMode = false;
    int noteOffset = 0;
    int noteCount = 0;
    gui::CControlListener* forwardListener = nullptr;
};
