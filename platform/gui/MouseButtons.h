// The mouse buttons and modifier keys held during a mouse event, as bits.
#pragma once

namespace gui {

enum MouseButtons : int {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
};

}  // namespace gui
