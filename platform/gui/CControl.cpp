/*
 * Stores a control's value and marks the view dirty only when the value differs.
 */
#include "platform/gui/CControl.h"

namespace gui {

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    // An inherited member, which the initializer list cannot set.
    this->background = background;
}

void CControl::setValue(float v) {
    if (v == value) return;
    value = v;
    setDirty();
}

void CControl::notifyListener() {
    if (listener) listener->valueChanged(this);
}

}  // namespace gui
