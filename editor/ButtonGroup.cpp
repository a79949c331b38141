/*
 * Builds rows of switches that share a tag and keeps their on states in step with a selected
 * value. createButtons goes through addButton, which hands each accepted button to the container;
 * the group keeps plain pointers, usable only while the container's views exist.
 */
#include "editor/ButtonGroup.h"

#include <algorithm>

#include "editor/BitmapButton.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"

ButtonGroup::ButtonGroup(gui::CViewContainer* container, int count, gui::CControlListener* listener, int32_t tag)
    : container(container), count(std::max(count, 0)), listener(listener), tag(tag) {
    buttons.reserve(this->count);
}

void ButtonGroup::createButtons(int x, int y, int gapX, int gapY, gui::CBitmap* off, gui::CBitmap* on,
                                bool horizontal) {
    // The smaller size fits inside both pictures; a missing one counts as 0. Widths 20 and 18 with
    // gapX 2 place the buttons at x, x + 20, x + 40.
    const int w = std::min(off ? off->getWidth() : 0, on ? on->getWidth() : 0);
    const int h = std::min(off ? off->getHeight() : 0, on ? on->getHeight() : 0);
    for (int i = 0; i < count; ++i) {
        addButton(new BitmapButton({x, y, x + w, y + h}, listener, tag, off, on, true, static_cast<float>(i)));
        if (horizontal)
            x += w + gapX;
        else
            y += h + gapY;
    }
}

void ButtonGroup::addButton(BitmapButton* button) {
    if (!button) return;
    if (static_cast<int>(buttons.size()) >= count || !container) {
        delete button;
        return;
    }
    container->addView(button);
    buttons.push_back(button);
    button->setState(false);
}

void ButtonGroup::select(int32_t selectTag, float v) {
    selected = v;
    if (selectTag != tag) return;
    for (BitmapButton* b : buttons) b->setState(b->getValue() == v);
}

int ButtonGroup::maxRight() const {
    int right = 0;
    for (const BitmapButton* b : buttons) right = std::max(right, b->getViewSize().right);
    return right;
}
