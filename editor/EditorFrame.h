// The editor window's frame: a toolkit frame, kept as the editor's own type so the
// editor's windows can grow behaviour of their own in one place.
#pragma once

#include "platform/gui/CFrame.h"

class EditorFrame : public gui::CFrame {
public:
    using CFrame::CFrame;
};
