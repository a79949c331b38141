// A control of the app's bar: a label in a box, lit or not. A click tells the
// listener with the value 0; the wheel, when the button takes it, with the
// number of steps (positive upwards).
#pragma once

#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CControl.h"

class BarButton : public gui::CControl {
public:
    BarButton(const gui::CRect& size, gui::CControlListener* listener, int32_t tag, std::string label,
              bool takesWheel = false);

    void setLabel(const std::string& label);
    const std::string& label() const { return label_; }
    void setLit(bool lit);
    void setLitColor(gui::CColor color) { litColor_ = color; }

    void draw(gui::CDrawContext* context) override;
    bool onMouseDown(gui::CPoint where, int buttons) override;
    bool onWheel(gui::CPoint where, float distance, int buttons) override;

private:
    std::string label_;
    bool takesWheel_;
    bool lit_ = false;
    gui::CColor litColor_{190, 52, 44, 255};  // recording red
};
