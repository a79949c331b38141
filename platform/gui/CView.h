// Something drawn in a rectangle of its parent container, which may take the mouse,
// the wheel, a drop of files and idle work. A view's rectangle and every point
// handed to it are in its parent's coordinates.
#pragma once

#include "platform/gui/DropItems.h"
#include "platform/gui/Geometry.h"

namespace gui {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

class CView {
public:
    explicit CView(const CRect& size);
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;
    virtual ~CView() = default;

    // Draws the background bitmap (its top-left part when the view is smaller);
    // subclasses draw themselves instead.
    virtual void draw(CDrawContext* context);
    // Draws the view where it meets area; views that cannot draw a part draw all.
    virtual void drawRect(CDrawContext* context, const CRect& area);

    // A press; answer true to follow the mouse until every button is up (the
    // following motion and the release then come here, also from outside the window).
    virtual bool onMouseDown(CPoint where, int buttons);
    virtual void onMouseMoved(CPoint where, int buttons);
    virtual void onMouseUp(CPoint where, int buttons);
    // One wheel step per unit of distance, positive upwards; false passes it to the parent.
    virtual bool onWheel(CPoint where, float distance, int buttons);
    // Whether a drop of files is wanted here; such a view gets them through onDrop.
    virtual bool wantsDrop() const { return false; }
    virtual bool onDrop(const DropItems& items, CPoint where);
    // Called from the window's idle, on the user-interface thread.
    virtual void onIdle() {}
    virtual bool isContainer() const { return false; }

    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect);
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    void setMouseEnabled(bool on) { mouseEnabled = on; }
    bool getMouseEnabled() const { return mouseEnabled; }

    // Marks the view to be redrawn at the next idle.
    void setDirty(bool on = true) { dirty = on; }
    bool isDirty() const { return dirty; }
    void invalid() { setDirty(true); }

    CViewContainer* getParent() const { return parent; }
    CFrame* getFrame() const { return frame; }
    // The view's rectangle in the frame's coordinates.
    CRect frameRect() const;
    // Where the view's parent coordinates start, in the frame's coordinates.
    CPoint parentOrigin() const;

protected:
    friend class CViewContainer;
    virtual void attached(CViewContainer* newParent, CFrame* newFrame);

    CRect size;
    CBitmap* background = nullptr;  // not owned

private:
    CViewContainer* parent = nullptr;
    CFrame* frame = nullptr;
    bool mouseEnabled = true;
    bool dirty = true;
};

}  // namespace gui
