// The window's content: a fixed-size container with a background, one optional
// modal view on top that takes all mouse input, and the back buffer it is drawn
// into. Input arrives here in frame coordinates (from the window or from tests),
// and idle redraws only what became dirty. The frame knows nothing of windows; the
// editor base shows its back buffer in one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CViewContainer.h"
#include "platform/gui/PixelBuffer.h"

namespace gui {

class AEffGUIEditor;

class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, AEffGUIEditor* editor);
    ~CFrame() override;

    AEffGUIEditor* getEditor() const { return editor; }

    // The modal view is added on top and takes the mouse until it is replaced;
    // null removes (and destroys) the current one.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    // Input, in frame coordinates.
    void mouseDown(CPoint where, int buttons);
    void mouseMoved(CPoint where, int buttons);
    void mouseUp(CPoint where, int buttons);
    void wheel(CPoint where, float distance, int buttons);
    bool acceptsDropAt(CPoint where);
    bool drop(const DropItems& items, CPoint where);

    // Idle work of the views, then the dirty parts redrawn into the back buffer;
    // answers the rectangles that changed.
    std::vector<CRect> idle();
    // Redraws everything into the back buffer.
    void redrawAll();
    // An area to repaint at the next idle (in frame coordinates).
    void invalidRect(const CRect& rect);
    // Clears every reference to view (and the views inside it) before it dies.
    void forgetView(CView* view);

    // The back buffer: the frame's size.
    const PixelBuffer& getBackBuffer() const { return backBuffer; }
    bool writePng(const std::string& path);

private:
    std::vector<CRect> collectDirty();
    void redraw(const CRect& area);
    static bool contains(CView* outer, CView* inner);

    AEffGUIEditor* editor;
    PixelBuffer backBuffer;
    CView* modalView = nullptr;
    CView* tracked = nullptr;
    std::vector<CRect> pending;
};

}  // namespace gui
