// The frame shown in a Win32 child window of the host's window. The host's message
// loop brings us input, paints and a timer of our own, so the editor idles even
// when a host is slow to send idle calls. Painting copies from the back buffer.
// Files dropped from Explorer go to the frame at the drop point.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "platform/gui/FrameWindow.h"

namespace gui {

class Win32Window : public FrameWindow {
public:
    // Null when parent is no window or no child could be made in it.
    static std::unique_ptr<Win32Window> open(HWND parent, CFrame& frame);
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    ~Win32Window() override;

    // The host's loop has already delivered everything: only whether the window lives.
    bool pumpEvents() override { return window != nullptr; }
    void push(const std::vector<CRect>& areas) override;

private:
    explicit Win32Window(CFrame& frame) : frame(frame) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void mouse(UINT message, WPARAM wParam, CPoint where);
    void endDrag(CPoint where, int buttons);
    void dropFiles(HDROP drop);

    CFrame& frame;
    HWND window = nullptr;
    bool dragging = false;
    CPoint lastPoint;
};

}  // namespace gui
