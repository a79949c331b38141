// Told about a control's new value after the user changed it. Values set by the
// program never reach the listener, so reflecting a parameter never echoes it.
#pragma once

namespace gui {

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

}  // namespace gui
