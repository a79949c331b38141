// A view holding child views, drawn over its background bitmap or colour. Child
// rectangles are relative to the container's top-left corner. The container owns
// its children. By default it draws them through an off-screen buffer first.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/CColor.h"
#include "platform/gui/CView.h"

namespace gui {

class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CBitmap* background = nullptr);
    ~CViewContainer() override;

    // Takes ownership; answers the view.
    CView* addView(CView* view);
    // Removes and destroys the view.
    void removeView(CView* view);
    void removeAll();
    int getNbViews() const { return static_cast<int>(children.size()); }
    CView* getView(int index) const;

    void setBackgroundColor(CColor color);
    void useOffscreen(bool on) { offscreen = on; }
    bool usesOffscreen() const { return offscreen; }

    // Background and children; draw does all of it (a subclass may call draw from
    // its own drawRect), drawRect only the part in area.
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& area) override;
    bool isContainer() const override { return true; }

    // The innermost view under where (in this container's parent coordinates) that
    // takes the mouse, or null. A container answers itself when no child does.
    CView* viewAt(CPoint where);
    // The innermost view under where that wants dropped files, or null.
    CView* dropTargetAt(CPoint where);
    // Calls fn on every view below this one, depth first.
    template <typename Fn>
    void forEachView(Fn&& fn) {
        for (auto& child : children) {
            fn(child.get());
            if (child->isContainer()) static_cast<CViewContainer*>(child.get())->forEachView(fn);
        }
    }

protected:
    void attached(CViewContainer* newParent, CFrame* newFrame) override;
    // Where children's coordinates start, in this container's parent coordinates.
    virtual CPoint childOrigin() const { return size.topLeft(); }
    void drawBackground(CDrawContext* context);
    void drawChildren(CDrawContext* context, const CRect& area);

private:
    std::vector<std::unique_ptr<CView>> children;
    std::optional<CColor> backgroundColor;
    bool offscreen = true;
};

}  // namespace gui
