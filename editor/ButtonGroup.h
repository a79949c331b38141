// A row of buttons of which the one whose value matches the selection is on: the
// instrument selector and the semitone buttons of a sample slot. The buttons report
// to the group's listener (the editor), which then selects; the container owns them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/CControlListener.h"

namespace gui {
class CBitmap;
class CViewContainer;
}  // namespace gui
class BitmapButton;

class ButtonGroup {
public:
    ButtonGroup(gui::CViewContainer* container, int count, gui::CControlListener* listener, int32_t tag);

    // count toggles of the smaller picture's size at (x, y), then every next one
    // gap pixels further right (horizontal) or down; button i carries the value i.
    void createButtons(int x, int y, int gapX, int gapY, gui::CBitmap* off, gui::CBitmap* on, bool horizontal);
    // Adds the button to the container, switched off; beyond the capacity it is refused
    // and destroyed.
    void addButton(BitmapButton* button);
    // Remembers v; for the group's own tag, switches on exactly the member whose value equals v.
    void select(int32_t tag, float v);
    void selectValue(float v) { select(tag, v); }
    float selectedValue() const { return selected; }
    // The largest right edge of the members.
    int maxRight() const;
    int size() const { return static_cast<int>(buttons.size()); }
    BitmapButton* button(int index) const { return buttons[index]; }

private:
    gui::CViewContainer* container;
    int count;
    std::vector<BitmapButton*> buttons;  // owned by the container
    gui::CControlListener* listener;
    int32_t tag;
    float selected = 0.0f;
};
