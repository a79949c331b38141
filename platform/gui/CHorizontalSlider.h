// A horizontal slider drawn as a track bitmap (the background) with a handle bitmap
// on it; minimum on the left, value 0..1. The handle's left edge travels from minPos
// to maxPos (in the parent's coordinates, like the rectangle). A press away from the
// handle moves the handle's centre to the mouse; a drag then moves it with the mouse,
// ten times finer while Shift is held. A wheel step moves it by 0.1 (0.01 with Shift).
#pragma once

#include "platform/gui/CControl.h"

namespace gui {

class CHorizontalSlider : public CControl {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int minPos, int maxPos,
                      CBitmap* handle, CBitmap* track, CPoint offset = {});

    void draw(CDrawContext* context) override;
    bool onMouseDown(CPoint where, int buttons) override;
    void onMouseMoved(CPoint where, int buttons) override;
    void onMouseUp(CPoint where, int buttons) override;
    bool onWheel(CPoint where, float distance, int buttons) override;

    int getMinPos() const { return minPos; }
    int getMaxPos() const { return maxPos; }
    CBitmap* getHandle() const { return handle; }
    // The handle's rectangle for the current value (values outside 0..1 stop at the ends).
    CRect handleRect() const;

protected:
    // Sets a value the user chose, limited to 0..1, and tells the listener if it changed.
    void userValue(float v);

    CBitmap* handle;  // not owned
    int minPos;
    int maxPos;
    CPoint offset;  // of the handle from the rectangle's top-left corner, vertically

private:
    float travel() const { return maxPos > minPos ? static_cast<float>(maxPos - minPos) : 1.0f; }

    bool dragging = false;
    bool fine = false;
    int startX = 0;
    int lastX = 0;
    float startValue = 0.0f;
};

}  // namespace gui
