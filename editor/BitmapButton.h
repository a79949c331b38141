// A switch or push button drawn from an off and an on picture, with an optional
// pair of highlighted pictures (a Loop bar button while its bar plays). A toggle
// flips on each press; a momentary button shows pressed while held and reports on
// release, wherever the mouse is then. A bound button's value follows its state
// (1.0 on, 0.0 off); an unbound one carries a fixed value (a slot, an instrument)
// so that many buttons can share one tag.
#pragma once

#include "platform/gui/CControl.h"

class BitmapButton : public gui::CControl {
public:
    // value < 0 makes a bound button starting at 0.0; otherwise the value is fixed.
    BitmapButton(const gui::CRect& size, gui::CControlListener* listener, int32_t tag, gui::CBitmap* offBitmap,
                 gui::CBitmap* onBitmap, bool toggle, float value);

    // Only a bound button takes a value: on from 0.5 up.
    void setValue(float v) override;
    // No notification; the value is untouched.
    void setState(bool on);
    bool getState() const { return state; }
    bool isBound() const { return bound; }
    gui::CBitmap* getOnBitmap() const { return onBitmap; }
    void setHighlightBitmaps(gui::CBitmap* off, gui::CBitmap* on);
    // Only with both highlight pictures present.
    void setHighlight(bool on);
    bool isHighlighted() const { return highlighted; }
    void setSubIndex(int32_t index) { subIndex = index; }
    int32_t getSubIndex() const { return subIndex; }

    void draw(gui::CDrawContext* context) override;
    bool onMouseDown(gui::CPoint where, int buttons) override;
    void onMouseUp(gui::CPoint where, int buttons) override;

private:
    gui::CBitmap* onBitmap;  // not owned, like every picture here
    gui::CBitmap* highlightOffBitmap = nullptr;
    gui::CBitmap* highlightOnBitmap = nullptr;
    bool highlighted = false;
    bool toggle;
    bool state = false;
    bool bound;
    int32_t subIndex = 0;
};
