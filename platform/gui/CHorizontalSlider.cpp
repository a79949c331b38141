/*
 * Turns presses, drags and wheel steps into a value and draws the handle where that value puts it.
 * Each handler works out a candidate value and hands it to userValue, which limits it, stores it
 * and tells the listener. A drag is measured from the anchor startX and startValue, set by
 * onMouseDown, so rounding does not build up from one motion to the next.
 */
#include "platform/gui/CHorizontalSlider.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/MouseButtons.h"

namespace gui {
namespace {

constexpr float kWheelStep = 0.1f;
constexpr float kFineScale = 0.1f;

// NaN sits at the minimum, like any value below it.
float unit(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int minPos,
                                     int maxPos, CBitmap* handle, CBitmap* track, CPoint offset)
    : CControl(size, listener, tag, track), handle(handle), minPos(minPos), maxPos(maxPos), offset(offset) {}

CRect CHorizontalSlider::handleRect() const {
    const int w = handle ? handle->getWidth() : 0;
    const int h = handle ? handle->getHeight() : 0;
    // With minPos 10, maxPos 110 and value 0.25, x is 10 + int(25.5) = 35; the added half rounds
    // to the nearest pixel.
    const int x = minPos + static_cast<int>(unit(value) * travel() + 0.5f);
    const int y = size.top + offset.y;
    return {x, y, x + w, y + h};
}

void CHorizontalSlider::draw(CDrawContext* context) {
    if (background) context->drawBitmap(*background, size);
    if (handle) context->drawBitmap(*handle, handleRect().intersect(size));
    setDirty(false);
}

void CHorizontalSlider::userValue(float v) {
    v = unit(v);
    // A drag that goes on past an end gives the same limited value again and stops here, without
    // another call to the listener.
    if (v == value) return;
    setValue(v);
    notifyListener();
}

bool CHorizontalSlider::onMouseDown(CPoint where, int buttons) {
    if (!(buttons & kLButton)) return false;
    const CRect knob = handleRect();
    // With minPos 10, maxPos 110 and a handle 20 wide, a press at 70 gives (70 - 10 - 10) / 100 =
    // 0.5. Without a handle the rectangle has no width, so every press jumps.
    if (where.x < knob.left || where.x >= knob.right) userValue((where.x - minPos - knob.width() / 2.0f) / travel());
    dragging = true;
    fine = buttons & kShift;
    startX = lastX = where.x;
    // Read after the possible jump, so the drag goes on from the new place.
    startValue = unit(value);
    return true;
}

void CHorizontalSlider::onMouseMoved(CPoint where, int buttons) {
    if (!dragging) return;
    const bool nowFine = buttons & kShift;
    if (nowFine != fine) {
        // Changing the scale mid-drag starts over from the last position, so the handle does not jump.
        fine = nowFine;
        startX = lastX;
        startValue = unit(value);
    }
    lastX = where.x;
    // Over a travel of 100, moving 20 pixels adds 0.2, or 0.02 in fine mode.
    const float delta = (where.x - startX) / travel() * (fine ? kFineScale : 1.0f);
    userValue(startValue + delta);
}

void CHorizontalSlider::onMouseUp(CPoint where, int buttons) {
    // The release point counts as a last motion, so it must be handled before dragging is cleared.
    onMouseMoved(where, buttons);
    dragging = false;
}

bool CHorizontalSlider::onWheel(CPoint, float distance, int buttons) {
    userValue(unit(value) + distance * kWheelStep * ((buttons & kShift) ? kFineScale : 1.0f));
    return true;
}

}  // namespace gui
