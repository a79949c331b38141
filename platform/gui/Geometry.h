// Points and rectangles in pixels. A rectangle includes its left and top edge and
// excludes its right and bottom edge, so its width is right - left.
#pragma once

#include <algorithm>

namespace gui {

struct CPoint {
    int x = 0;
    int y = 0;

    CPoint offset(int dx, int dy) const { return {x + dx, y + dy}; }
    bool operator==(const CPoint&) const = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    CPoint topLeft() const { return {left, top}; }
    bool pointInside(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    CRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    CRect intersect(const CRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    bool intersects(const CRect& o) const { return !intersect(o).isEmpty(); }
    // The smallest rectangle holding both; an empty one adds nothing.
    CRect unite(const CRect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    bool operator==(const CRect&) const = default;
};

}  // namespace gui
