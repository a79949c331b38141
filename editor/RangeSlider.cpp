/*
 * Lets two horizontal sliders work as a low/high pair, and keeps the text display they share up to
 * date. A left press between the handles starts a pair drag, which shifts both values by the same
 * distance until release; other presses go to the plain slider. Each move is computed from the
 * values at the press, so rounding does not build up.
 */
#include "editor/RangeSlider.h"

#include "editor/ValueLabel.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/MouseButtons.h"

namespace {

constexpr float kFineScale = 0.1f;
// A press this far (in handle widths) before the high handle still takes that handle alone.
constexpr float kHighHandleMargin = 0.4f;

}  // namespace

RangeSlider::RangeSlider(const gui::CRect& size, gui::CControlListener* listener, int32_t tag, int minPos,
                         int maxPos, gui::CBitmap* handle, gui::CBitmap* track, gui::CPoint offset)
    : CHorizontalSlider(size, listener, tag, minPos, maxPos, handle, track, offset),
      handleFraction(maxPos > minPos && handle ? static_cast<float>(handle->getWidth()) / (maxPos - minPos) : 0.0f) {}

void RangeSlider::setValue(float v) {
    CHorizontalSlider::setValue(v);
    if (display) display->updateText();
}

ValueLabel* RangeSlider::createDisplay(RangeSlider* partner, int width, float maximum, bool integer,
                                       const char* unit, gui::CBitmap* bitmap, gui::CColor color, int fontSize) {
    auto* label = new ValueLabel(this, partner, width, maximum, integer, unit, bitmap, color, fontSize);
    label->setForwardListener(listener);
    // The label must take over the old listener before it becomes the listener itself, or it would
    // forward to itself. The partner's former listener is replaced, not chained.
    display = label;
    listener = label;
    if (partner) {
        partner->display = label;
        partner->listener = label;
    }
    return label;
}

// Not clamped: a mouse outside the track gives values below 0 or above 1, which movePair relies on
// to measure the full distance.
float RangeSlider::positionOf(gui::CPoint where) const {
    const int travel = maxPos - minPos;
    return travel > 0 ? static_cast<float>(where.x - size.left) / travel : 0.0f;
}

bool RangeSlider::onMouseDown(gui::CPoint where, int buttons) {
    RangeSlider* low = lowPartner ? lowPartner : this;
    RangeSlider* high = highPartner ? highPartner : this;
    if (low == high || !(buttons & gui::kLButton)) return CHorizontalSlider::onMouseDown(where, buttons);
    const float x0 = positionOf(where);
    const float lo = low->getValue();
    const float hi = high->getValue();
    // With a handle fraction of 0.1 and values 0.2 and 0.6, the press must lie between 0.3 and
    // 0.56. Handles 1.4 widths apart or closer leave no room for a pair drag.
    if (!(lo + handleFraction < x0 && x0 < hi - kHighHandleMargin * handleFraction))
        return CHorizontalSlider::onMouseDown(where, buttons);
    pairDrag = true;
    pressPosition = x0;
    pressLow = lo;
    pressHigh = hi;
    return true;
}

// The high member is always set before the low one, so a pair moved upward never
// has its low value above its high value, even for a moment.
void RangeSlider::movePair(gui::CPoint where, int buttons) {
    float d = positionOf(where) - pressPosition;
    if (buttons & gui::kShift) d *= kFineScale;
    const float newLow = pressLow + d;
    const float newHigh = pressHigh + d;
    // A move that takes either value out of range is dropped whole, which keeps the distance
    // between them: 0.2 and 0.6 moved by 0.5 would give 0.7 and 1.1, so both stay at their last
    // position.
    if (!(newLow >= 0.0f && newHigh <= 1.0f)) return;
    if (highPartner) {
        highPartner->setValue(newHigh);
        highPartner->notify();
        setValue(newLow);
    } else {
        setValue(newHigh);
        lowPartner->setValue(newLow);
        lowPartner->notify();
    }
    notify();
}

void RangeSlider::onMouseMoved(gui::CPoint where, int buttons) {
    if (pairDrag)
        movePair(where, buttons);
    else
        CHorizontalSlider::onMouseMoved(where, buttons);
}

void RangeSlider::onMouseUp(gui::CPoint where, int buttons) {
    if (!pairDrag) return CHorizontalSlider::onMouseUp(where, buttons);
    // The release position counts as a last move, so it is applied before the drag ends.
    movePair(where, buttons);
    pairDrag = false;
}
