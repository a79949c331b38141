/*
 * Draws through one cairo context, whose offset, clip and font carry over from call to call.
 * Colours are kept apart and applied at each fill or text, so the source a bitmap leaves behind
 * cannot tint what follows.
 */
#include "platform/gui/CDrawContext.h"

#include <cairo.h>

#include <string>

#include "platform/gui/CBitmap.h"

namespace gui {

CDrawContext::CDrawContext(cairo_t* cr) : cr(cr) {}

void CDrawContext::setSource(CColor color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void CDrawContext::fillRect(const CRect& rect) {
    if (rect.isEmpty()) return;
    setSource(fillColor);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

// Both standard fonts are DejaVu faces, so text looks the same on every machine. The
// big font (labels, captions, value displays) is the condensed cut: the labels' places
// leave a narrow face's width.
void CDrawContext::setFont(FontFace face, int size, bool bold) {
    cairo_select_font_face(cr, face == FontFace::big ? "DejaVu Sans Condensed" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double CDrawContext::stringWidth(std::string_view text) {
    // A string_view need not end in a zero byte, which cairo's text calls rely on.
    const std::string line(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    // The advance, unlike the inked width, counts trailing spaces.
    return extents.x_advance;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, TextAlign align) {
    if (text.empty() || rect.isEmpty()) return;
    const std::string line(text);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double width = stringWidth(line);
    double x = rect.left;
    // With left 10, width 100 and text 40 wide, x is 40. Text wider than rect starts left of it
    // and is clipped on both sides.
    if (align == TextAlign::center) x = rect.left + (rect.width() - width) / 2;
    if (align == TextAlign::right) x = rect.right - width;
    // In a height of 20 with ascent 12 and descent 4, the baseline lies 14 below the top, leaving
    // 2 above and below.
    const double baseline = rect.top + (rect.height() + font.ascent - font.descent) / 2;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    setSource(fontColor);
    cairo_move_to(cr, x, static_cast<int>(baseline + 0.5));
    cairo_show_text(cr, line.c_str());
    cairo_restore(cr);
}

// The surface's origin goes to dest minus source: with dest.left 50 and source.x 20 it sits at 30,
// so bitmap column 20 lands on 50.
void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source) {
    if (!bitmap.getSurface() || dest.isEmpty()) return;
    // Integer positions keep the pixels unscaled.
    cairo_set_source_surface(cr, bitmap.getSurface(), dest.left - source.x, dest.top - source.y);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_fill(cr);
}

// Saves the whole cairo state, so calls must pair up, and a font chosen in between is lost at
// popOffset.
void CDrawContext::pushOffset(int dx, int dy) {
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
}

void CDrawContext::popOffset() { cairo_restore(cr); }

}  // namespace gui
