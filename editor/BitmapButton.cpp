/*
 * Draws a two-picture button and turns mouse presses into state changes and reports to the
 * listener. A press on a toggle flips the state and reports at once; a push button with an on
 * picture turns on at the press and reports from onMouseUp. Redraws go through the dirty mark,
 * which draw clears.
 */
#include "editor/BitmapButton.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/MouseButtons.h"

BitmapButton::BitmapButton(const gui::CRect& size, gui::CControlListener* listener, int32_t tag,
                           gui::CBitmap* offBitmap, gui::CBitmap* onBitmap, bool toggle, float value)
    : CControl(size, listener, tag, offBitmap), onBitmap(onBitmap), toggle(toggle), bound(value < 0.0f) {
    this->value = bound ? 0.0f : value;
}

void BitmapButton::setValue(float v) {
    if (!bound) return;
    state = v >= 0.5f;
    CControl::setValue(state ? 1.0f : 0.0f);
}

void BitmapButton::setState(bool on) {
    state = on;
    setDirty();
}

void BitmapButton::setHighlightBitmaps(gui::CBitmap* off, gui::CBitmap* on) {
    highlightOffBitmap = off;
    highlightOnBitmap = on;
}

void BitmapButton::setHighlight(bool on) {
    if (on == highlighted || !highlightOffBitmap || !highlightOnBitmap) return;
    highlighted = on;
    setDirty();
}

void BitmapButton::draw(gui::CDrawContext* context) {
    gui::CBitmap* picture = state ? onBitmap : background;
    if (highlighted) picture = state ? highlightOnBitmap : highlightOffBitmap;
    if (picture) context->drawBitmap(*picture, size);
    setDirty(false);
}

bool BitmapButton::onMouseDown(gui::CPoint, int buttons) {
    if (!(buttons & gui::kLButton)) return false;
    if (toggle) {
        state = !state;
        // The value has to follow the state before notifyListener, since a listener that reads it
        // would otherwise get the setting from before the press.
        if (bound) value = state ? 1.0f : 0.0f;
    } else if (onBitmap) {
        // Shown pressed until the release, which reports.
        setState(true);
        return true;
    }
    setDirty();
    notifyListener();
    return false;
}

void BitmapButton::onMouseUp(gui::CPoint, int) {
    setState(false);
    notifyListener();
}
