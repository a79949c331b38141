// Drawing onto a cairo surface: filled rectangles, text in the two standard fonts,
// and bitmaps or parts of them. Views draw in their parent's coordinates; the
// context carries the offset of the container being drawn.
#pragma once

#include <string_view>

#include "platform/gui/CColor.h"
#include "platform/gui/Geometry.h"

typedef struct _cairo cairo_t;

namespace gui {

class CBitmap;

enum class FontFace { normal, big };
enum class TextAlign { left, center, right };

class CDrawContext {
public:
    // Draws through cr, which the caller owns.
    explicit CDrawContext(cairo_t* cr);

    cairo_t* cairo() const { return cr; }

    void setFillColor(CColor color) { fillColor = color; }
    void fillRect(const CRect& rect);

    void setFont(FontFace face, int size, bool bold = false);
    void setFontColor(CColor color) { fontColor = color; }
    // One line of text, vertically centred in rect and clipped to it.
    void drawString(std::string_view text, const CRect& rect, TextAlign align = TextAlign::left);
    // The width the text would take in the current font.
    double stringWidth(std::string_view text);

    // Draws the part of bitmap that starts at source into dest (dest's size is the part's size).
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source = {});

    // Everything drawn between these two lands offset by (dx, dy).
    void pushOffset(int dx, int dy);
    void popOffset();

private:
    void setSource(CColor color);

    cairo_t* cr;
    CColor fillColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
};

}  // namespace gui
