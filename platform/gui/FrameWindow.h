// The frame shown in a child window of the host's window. Input goes to the frame;
// the window shows the frame's back buffer. Each system has its own kind.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Geometry.h"

namespace gui {

class CFrame;

class FrameWindow {
public:
    // A child of parent (the host's window handle from effEditOpen) showing frame;
    // null when none could be made (the reason on standard error).
    static std::unique_ptr<FrameWindow> open(void* parent, CFrame& frame);
    virtual ~FrameWindow() = default;

    // Handles what reached the window since the last call; false once the window is
    // lost (its parent went away), after which nothing more is drawn into it.
    virtual bool pumpEvents() = 0;
    // Shows these areas of the frame's back buffer.
    virtual void push(const std::vector<CRect>& areas) = 0;
};

}  // namespace gui
