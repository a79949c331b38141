/*
 * Routes mouse input and drops to views, and turns their changes into repainted areas of the back
 * buffer. A view that accepts a press becomes tracked and gets the moves and the release, wherever
 * the pointer is. Changes arrive as dirty flags or as rectangles in pending; idle gathers both,
 * repaints them and returns the areas for the window to show.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CDrawContext.h"

namespace gui {
namespace {

// More separate areas than this are redrawn as their bounding box.
constexpr std::size_t kMaxAreas = 16;

// Points handed to a view are in its parent's coordinates.
CPoint toParent(const CView* view, CPoint where) {
    // With a parent origin of (100, 50), the frame point (120, 60) becomes (20, 10).
    const CPoint origin = view->parentOrigin();
    return where.offset(-origin.x, -origin.y);
}

}  // namespace

CFrame::CFrame(const CRect& size, AEffGUIEditor* editor)
    : CViewContainer(size), editor(editor),
      backBuffer(size.width(), size.height()) {
    useOffscreen(false);  // the back buffer is the off-screen buffer
    attached(nullptr, this);
}

CFrame::~CFrame() {
    setModalView(nullptr);
    removeAll();
}

void CFrame::setModalView(CView* view) {
    if (modalView) removeView(modalView);
    modalView = nullptr;
    if (view) modalView = addView(view);
}

// Climbs from inner through its parents, so a view contains itself and a null inner gives false.
bool CFrame::contains(CView* outer, CView* inner) {
    for (CView* v = inner; v; v = v->getParent()) {
        if (v == outer) return true;
    }
    return false;
}

// The view may be a container, so a tracked or modal view deep inside it must be dropped too, or
// later input would go to a view that has left.
void CFrame::forgetView(CView* view) {
    if (contains(view, tracked)) tracked = nullptr;
    if (contains(view, modalView)) modalView = nullptr;
}

void CFrame::mouseDown(CPoint where, int buttons) {
    CView* hit = nullptr;
    if (modalView) {
        // The modal view takes every press; presses elsewhere go nowhere.
        if (modalView->getViewSize().pointInside(where))
            hit = modalView->isContainer() ? static_cast<CViewContainer*>(modalView)->viewAt(where) : modalView;
    } else {
        hit = viewAt(where);
    }
    if (!hit || hit == this) return;
    if (hit->onMouseDown(toParent(hit, where), buttons)) tracked = hit;
}

void CFrame::mouseMoved(CPoint where, int buttons) {
    if (tracked) tracked->onMouseMoved(toParent(tracked, where), buttons);
}

void CFrame::mouseUp(CPoint where, int buttons) {
    CView* view = tracked;
    // Cleared before the call, so that whatever onMouseUp sets off runs with nothing tracked.
    tracked = nullptr;
    if (view) view->onMouseUp(toParent(view, where), buttons);
}

void CFrame::wheel(CPoint where, float distance, int buttons) {
    if (modalView) return;
    // The innermost view is asked first, then its parents, until one takes the turn; the frame
    // itself is not asked.
    for (CView* view = viewAt(where); view && view != this; view = view->getParent()) {
        if (view->onWheel(toParent(view, where), distance, buttons)) return;
    }
}

bool CFrame::acceptsDropAt(CPoint where) { return !modalView && dropTargetAt(where) != nullptr; }

bool CFrame::drop(const DropItems& items, CPoint where) {
    if (modalView) return false;
    CView* target = dropTargetAt(where);
    return target && target->onDrop(items, toParent(target, where));
}

void CFrame::invalidRect(const CRect& rect) {
    const CRect area = rect.intersect(size);
    if (!area.isEmpty()) pending.push_back(area);
}

std::vector<CRect> CFrame::collectDirty() {
    std::vector<CRect> areas;
    areas.swap(pending);
    // The whole frame replaces the pending areas, yet the views are still visited below so that
    // their flags are cleared.
    if (isDirty()) {
        areas.assign(1, size);
        setDirty(false);
    }
    forEachView([&](CView* view) {
        if (!view->isDirty()) return;
        view->setDirty(false);
        const CRect area = view->frameRect().intersect(size);
        if (!area.isEmpty()) areas.push_back(area);
    });
    // Overlapping areas are merged so that nothing is drawn twice.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        for (std::size_t j = i + 1; j < areas.size();) {
            if (areas[i].intersects(areas[j])) {
                areas[i] = areas[i].unite(areas[j]);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                // The grown area may now reach one already passed. Of the spans 0-10, 12-20 and
                // 5-30, the first misses the second, joins the third into 0-30 and then meets the
                // second.
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
    if (areas.size() > kMaxAreas) {
        CRect all;
        for (const CRect& a : areas) all = all.unite(a);
        areas.assign(1, all);
    }
    return areas;
}

void CFrame::redraw(const CRect& area) {
    CDrawContext context(backBuffer);
    drawRect(&context, area);
}

std::vector<CRect> CFrame::idle() {
    // Runs before the collecting, so that what views change here is painted in the same idle.
    forEachView([](CView* view) { view->onIdle(); });
    std::vector<CRect> areas = collectDirty();
    for (const CRect& area : areas) redraw(area);
    return areas;
}

void CFrame::redrawAll() {
    // Called only to clear the flags and pending areas, as everything is drawn next.
    collectDirty();
    redraw(size);
}

bool CFrame::writePng(const std::string& path) {
    redrawAll();
    return backBuffer.writePng(path);
}

}  // namespace gui
