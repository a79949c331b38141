/*
 * Owns a tree of views and carries drawing, mouse lookup and drop lookup down through it. Each
 * level shifts the area or point by childOrigin before passing it to its children. Children are
 * drawn in the order they were added and searched in reverse, so the view seen on top is also
 * found first.
 */
#include "platform/gui/CViewContainer.h"

#include <algorithm>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

namespace gui {

CViewContainer::CViewContainer(const CRect& size, CBitmap* background) : CView(size) {
    this->background = background;
}

CViewContainer::~CViewContainer() { removeAll(); }

CView* CViewContainer::addView(CView* view) {
    if (!view) return nullptr;
    children.emplace_back(view);
    // The frame is null while this container is in none itself; attached passes it on to the whole
    // subtree later.
    view->attached(this, getFrame());
    return view;
}

void CViewContainer::removeView(CView* view) {
    auto found = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == view; });
    if (found == children.end()) return;
    // Both calls need the view alive and still linked to its parent: frameRect climbs the parents,
    // and the frame must drop its references before the erase destroys the view.
    if (CFrame* frame = getFrame()) {
        frame->invalidRect(view->frameRect());
        frame->forgetView(view);
    }
    children.erase(found);
}

void CViewContainer::removeAll() {
    while (!children.empty()) removeView(children.back().get());
}

CView* CViewContainer::getView(int index) const {
    return index >= 0 && index < getNbViews() ? children[index].get() : nullptr;
}

void CViewContainer::setBackgroundColor(CColor color) {
    backgroundColor = color;
    setDirty();
}

void CViewContainer::attached(CViewContainer* newParent, CFrame* newFrame) {
    CView::attached(newParent, newFrame);
    for (auto& child : children) child->attached(this, newFrame);
}

void CViewContainer::drawBackground(CDrawContext* context) {
    if (backgroundColor) {
        context->setFillColor(*backgroundColor);
        context->fillRect(size);
    }
    if (background) context->drawBitmap(*background, size);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& area) {
    const CPoint origin = childOrigin();
    // For a container at (10, 20), the area (15, 25, 40, 50) becomes (5, 5, 30, 30) for the
    // children, while the pushed offset moves their drawing back.
    const CRect local = area.offset(-origin.x, -origin.y);
    context->pushOffset(origin.x, origin.y);
    for (auto& child : children) {
        if (child->getViewSize().intersects(local)) child->drawRect(context, local);
    }
    context->popOffset();
}

// Not through the virtual drawRect: a subclass may draw itself whole from its own
// drawRect by calling draw, which calls this.
void CViewContainer::draw(CDrawContext* context) { CViewContainer::drawRect(context, size); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& area) {
    const CRect part = area.intersect(size);
    // Nothing is drawn here, so the dirty flag stays as it was.
    if (part.isEmpty()) return;
    // Clip, group and offset must be undone in the reverse order of their start, as they share one
    // stack of saved states.
    context->pushClip(part);
    // The whole panel is composed apart and then shown at once.
    if (offscreen) context->beginGroup();
    drawBackground(context);
    drawChildren(context, part);
    if (offscreen) context->endGroup();
    context->popClip();
    setDirty(false);
}

// A child with the mouse turned off is passed over, so a press on it reaches the view beneath, or
// this container. Turning it off on a container hides everything inside it from the search.
CView* CViewContainer::viewAt(CPoint where) {
    if (!size.pointInside(where) || !getMouseEnabled()) return nullptr;
    const CPoint origin = childOrigin();
    const CPoint local = where.offset(-origin.x, -origin.y);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        CView* view = child->get();
        if (!view->getMouseEnabled() || !view->getViewSize().pointInside(local)) continue;
        return view->isContainer() ? static_cast<CViewContainer*>(view)->viewAt(local) : view;
    }
    return this;
}

// Unlike viewAt, this does not look at whether the mouse is enabled.
CView* CViewContainer::dropTargetAt(CPoint where) {
    if (!size.pointInside(where)) return nullptr;
    const CPoint origin = childOrigin();
    const CPoint local = where.offset(-origin.x, -origin.y);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        CView* view = child->get();
        if (!view->getViewSize().pointInside(local)) continue;
        if (view->isContainer()) {
            if (CView* inner = static_cast<CViewContainer*>(view)->dropTargetAt(local)) return inner;
        } else if (view->wantsDrop()) {
            return view;
        }
        // The topmost child under the point settles the search: views it covers are not asked, and
        // only this container itself may still take the drop.
        break;
    }
    return wantsDrop() ? this : nullptr;
}

}  // namespace gui
