/*
 * Draws rectangles, text and bitmaps into a pixel buffer through one cairo context that lives as
 * long as the object. Offsets, clips and groups nest on cairo's stack of saved states, so each
 * push or begin needs its matching end, in reverse order. A font chosen inside such a pair is lost
 * when the pair ends.
 */
#include "platform/gui/CDrawContext.h"

#include <string>

#include "platform/gui/linux/CairoNative.h"

namespace gui {

struct CDrawContext::Native {
    PixelBuffer& target;
    cairo_t* cr;
};

namespace {

void setSource(cairo_t* cr, CColor color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

}  // namespace

CDrawContext::CDrawContext(PixelBuffer& target)
    : native(new Native{target, cairo_create(target.native().surface)}) {}

CDrawContext::~CDrawContext() {
    cairo_destroy(native->cr);
    // Finishes pending drawing, so that the surface's pixels can then be read directly.
    cairo_surface_flush(native->target.native().surface);
}

void CDrawContext::fillRect(const CRect& rect) {
    if (rect.isEmpty()) return;
    cairo_t* cr = native->cr;
    // Set anew for each fill, because drawing text or a bitmap replaces cairo's source.
    setSource(cr, fillColor);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

// Both standard fonts are DejaVu faces, so text looks the same on every machine. The
// big font (labels, captions, value displays) is the condensed cut: the labels' places
// leave a narrow face's width.
void CDrawContext::setFont(FontFace face, int size, bool bold) {
    cairo_t* cr = native->cr;
    cairo_select_font_face(cr, face == FontFace::big ? "DejaVu Sans Condensed" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double CDrawContext::stringWidth(std::string_view text) {
    // Cairo wants a terminated string, which a string_view does not promise.
    const std::string line(text);
    cairo_text_extents_t extents;
    cairo_text_extents(native->cr, line.c_str(), &extents);
    // The advance counts trailing spaces, which the width of the visible ink would leave out.
    return extents.x_advance;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, TextAlign align) {
    if (text.empty() || rect.isEmpty()) return;
    const std::string line(text);
    cairo_t* cr = native->cr;
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double width = stringWidth(line);
    double x = rect.left;
    // Text wider than the rectangle starts left of it when centred or right-aligned; the clip
    // below cuts off what sticks out.
    if (align == TextAlign::center) x = rect.left + (rect.width() - width) / 2;
    if (align == TextAlign::right) x = rect.right - width;
    // Centres the font's ascent and descent, not this text's own ink, so different texts share a
    // baseline. With top 10, height 20, ascent 12 and descent 4 it is 10 + (20 + 12 - 4) / 2 = 24.
    const double baseline = rect.top + (rect.height() + font.ascent - font.descent) / 2;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    setSource(cr, fontColor);
    cairo_move_to(cr, x, static_cast<int>(baseline + 0.5));
    cairo_show_text(cr, line.c_str());
    cairo_restore(cr);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source) {
    if (!bitmap.native() || dest.isEmpty()) return;
    cairo_t* cr = native->cr;
    // Integer positions keep the pixels unscaled.
    cairo_set_source_surface(cr, bitmap.native()->surface, dest.left - source.x, dest.top - source.y);
    // Limits the painting to dest. Where dest reaches past the bitmap the source is transparent,
    // so nothing changes there.
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_fill(cr);
}

void CDrawContext::pushOffset(int dx, int dy) {
    cairo_save(native->cr);
    cairo_translate(native->cr, dx, dy);
}

void CDrawContext::popOffset() { cairo_restore(native->cr); }

void CDrawContext::pushClip(const CRect& rect) {
    cairo_t* cr = native->cr;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
}

void CDrawContext::popClip() { cairo_restore(native->cr); }

void CDrawContext::beginGroup() { cairo_push_group(native->cr); }

void CDrawContext::endGroup() {
    // The finished group becomes the source, and the paint puts it down in one step within the
    // clip that was set before beginGroup.
    cairo_pop_group_to_source(native->cr);
    cairo_paint(native->cr);
}

}  // namespace gui
