// A view with a value, a tag and a listener. setValue is the program's way in and
// never notifies; a user action ends in notifyListener.
#pragma once

#include <cstdint>

#include "platform/gui/CControlListener.h"
#include "platform/gui/CView.h"

namespace gui {

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);

    // Stores the value as given and redraws when it changed; the listener is not told.
    virtual void setValue(float v);
    float getValue() const { return value; }
    void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }

    // Tells the listener that the user changed the value.
    void notifyListener();

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
};

}  // namespace gui
