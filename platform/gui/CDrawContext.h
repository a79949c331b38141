// Drawing into a pixel buffer: filled rectangles, text in the two standard fonts,
// bitmaps or parts of them, and the clipping and off-screen groups that containers
// compose with. Views draw in their parent's coordinates; the context carries the
// offset of the container being drawn.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gui/CColor.h"
#include "platform/gui/Geometry.h"

namespace gui {

class CBitmap;
class PixelBuffer;

enum class FontFace { normal, big };
enum class TextAlign { left, center, right };

class CDrawContext {
public:
    // Draws into target, which must outlive the context.
    explicit CDrawContext(PixelBuffer& target);
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;
    // Everything drawn is in the target's pixels when the context is gone.
    ~CDrawContext();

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
    // Everything drawn between these two is cut to rect; the font chosen in
    // between is forgotten at popClip.
    void pushClip(const CRect& rect);
    void popClip();
    // Everything drawn between these two is composed apart and then shown at once.
    void beginGroup();
    void endGroup();

    struct Native;

private:
    std::unique_ptr<Native> native;
    CColor fillColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
};

}  // namespace gui
