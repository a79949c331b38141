/*
 * Draws a labelled box and turns clicks and wheel steps into a control value followed by a call to
 * the listener.
 */
#include "tools/brunavel-play/BarButton.h"

#include "platform/gui/CDrawContext.h"

namespace {

constexpr gui::CColor kFace{58, 62, 70, 255};
constexpr gui::CColor kText{232, 232, 226, 255};
constexpr int kFontSize = 12;

}  // namespace

BarButton::BarButton(const gui::CRect& size, gui::CControlListener* listener, int32_t tag, std::string label,
                     bool takesWheel)
    : CControl(size, listener, tag), label_(std::move(label)), takesWheel_(takesWheel) {}

void BarButton::setLabel(const std::string& label) {
    // PlayBar sets its labels again at every idle; returning early on an equal one avoids a
    // needless redraw.
    if (label == label_) return;
    label_ = label;
    invalid();
}

void BarButton::setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    invalid();
}

void BarButton::draw(gui::CDrawContext* context) {
    context->setFillColor(lit_ ? litColor_ : kFace);
    context->fillRect(size);
    context->setFont(gui::FontFace::normal, kFontSize);
    context->setFontColor(kText);
    context->drawString(label_, size, gui::TextAlign::center);
    setDirty(false);
}

bool BarButton::onMouseDown(gui::CPoint, int) {
    // Zero marks a click, so a listener can tell it from wheel steps left in the value earlier.
    value = 0.0f;
    notifyListener();
    return false;
}

bool BarButton::onWheel(gui::CPoint, float distance, int) {
    // A button without the wheel leaves its value alone and reports the event as not handled.
    if (!takesWheel_) return false;
    value = distance;
    notifyListener();
    return true;
}
