/*
 * Gives views their default behaviour: draw the background, refuse the mouse, wheel and drops, and
 * keep track of where the view sits. A container calls attached to hand over the parent and frame,
 * and the position methods then climb the parent chain to turn local rectangles into frame
 * coordinates.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CViewContainer.h"

namespace gui {

CView::CView(const CRect& size) : size(size) {}

void CView::draw(CDrawContext* context) {
    if (background) context->drawBitmap(*background, size);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

bool CView::onMouseDown(CPoint, int) { return false; }
void CView::onMouseMoved(CPoint, int) {}
void CView::onMouseUp(CPoint, int) {}
bool CView::onWheel(CPoint, float, int) { return false; }
bool CView::onDrop(const DropItems&, CPoint) { return false; }

void CView::setViewSize(const CRect& rect) {
    // The area left behind must be repainted too.
    if (frame) frame->invalidRect(frameRect());
    // Replaced only after the old area was reported, because frameRect reads size.
    size = rect;
    setDirty();
}

void CView::setBackground(CBitmap* bitmap) {
    background = bitmap;
    setDirty();
}

CPoint CView::parentOrigin() const {
    CPoint origin;
    // The climb stops before the topmost container, whose own corner is not added. A view at (5,
    // 5) in a panel at (10, 20) directly inside the topmost one gets the origin (10, 20), so its
    // frame rectangle starts at (15, 25).
    for (const CViewContainer* p = parent; p && p->getParent(); p = p->getParent()) {
        origin = origin.offset(p->getViewSize().left, p->getViewSize().top);
    }
    return origin;
}

CRect CView::frameRect() const {
    const CPoint origin = parentOrigin();
    return size.offset(origin.x, origin.y);
}

void CView::attached(CViewContainer* newParent, CFrame* newFrame) {
    parent = newParent;
    frame = newFrame;
    setDirty();
}

}  // namespace gui
