#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/windows/GdiplusNative.h"
#include "platform/os/WidePath.h"

namespace gui {
namespace {

// Tahoma is on every Windows (and Wine brings its own). Set at the sizes the labels
// ask for, it is narrower than the normal face they were made with and about as wide
// as the condensed one: the few longer words that do not fit their place are set a
// step smaller by their labels, as on Linux. The others stand in where a stripped-
// down system lacks it.
constexpr const wchar_t* kFontFamilies[] = {L"Tahoma", L"Arial", L"DejaVu Sans Condensed"};

Gdiplus::GpFontFamily* fontFamily() {
    for (const wchar_t* name : kFontFamilies) {
        Gdiplus::GpFontFamily* family = nullptr;
        if (gdip::GdipCreateFontFamilyFromName(name, nullptr, &family) == Gdiplus::Ok) return family;
    }
    return nullptr;
}

Gdiplus::ARGB argb(CColor c) {
    return (Gdiplus::ARGB(c.alpha) << 24) | (Gdiplus::ARGB(c.red) << 16) | (Gdiplus::ARGB(c.green) << 8) | c.blue;
}

// Integer pixels stay unscaled and unsmoothed, as drawn; text is anti-aliased.
Gdiplus::GpGraphics* graphicsOn(Gdiplus::GpBitmap* bitmap) {
    Gdiplus::GpGraphics* graphics = nullptr;
    if (!bitmap || gdip::GdipGetImageGraphicsContext(bitmap, &graphics) != Gdiplus::Ok) return nullptr;
    gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
    gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    return graphics;
}

struct FontChoice {
    FontFace face = FontFace::normal;
    int size = 10;
    bool bold = false;
    bool operator==(const FontChoice&) const = default;
};

// A font ready to draw: GDI+'s font and the metrics the text is placed by.
struct Font {
    Gdiplus::GpFont* font = nullptr;
    double ascent = 0.0;
    double descent = 0.0;
};

}  // namespace

struct CDrawContext::Native {
    // What is drawn on: the target, or an off-screen group composed on top of it.
    struct Layer {
        std::unique_ptr<OwnedBitmap> group;  // null for the target
        Gdiplus::GpGraphics* graphics;
        CRect area;  // where the layer lies in the target
    };
    // What popOffset and popClip go back to.
    struct Saved {
        Gdiplus::GraphicsState state;
        CPoint offset;
        CRect clip;
        FontChoice font;
    };

    GdiplusSession session;
    PixelBuffer& target;
    std::vector<Layer> layers;
    std::vector<Saved> saved;
    CPoint offset;  // of drawing coordinates from the target's
    CRect clip;     // in the target's coordinates
    FontChoice font;
    FontChoice made;  // what current was made for
    Font current;
    Gdiplus::GpStringFormat* format = nullptr;

    explicit Native(PixelBuffer& target)
        : target(target), clip{0, 0, target.width(), target.height()} {
        layers.push_back({nullptr, graphicsOn(target.native().bitmap), clip});
        // Typographic measuring has no padding around the text; trailing spaces count
        // like any advance, and nothing wraps.
        Gdiplus::GpStringFormat* typographic = nullptr;
        gdip::GdipStringFormatGetGenericTypographic(&typographic);
        if (typographic && gdip::GdipCloneStringFormat(typographic, &format) == Gdiplus::Ok)
            gdip::GdipSetStringFormatFlags(format, Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                                       Gdiplus::StringFormatFlagsNoWrap |
                                                       Gdiplus::StringFormatFlagsNoClip);
    }

    ~Native() {
        releaseFont();
        if (format) gdip::GdipDeleteStringFormat(format);
        for (Layer& layer : layers) {
            if (layer.graphics) gdip::GdipDeleteGraphics(layer.graphics);
        }
    }

    Gdiplus::GpGraphics* graphics() const { return layers.back().graphics; }

    void releaseFont() {
        if (current.font) gdip::GdipDeleteFont(current.font);
        current = {};
    }

    const Font& currentFont() {
        if (current.font && made == font) return current;
        releaseFont();
        made = font;
        Gdiplus::GpFontFamily* family = fontFamily();
        if (!family) return current;
        const INT style = font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
        UINT16 em = 0, ascent = 0, descent = 0;
        gdip::GdipGetEmHeight(family, style, &em);
        gdip::GdipGetCellAscent(family, style, &ascent);
        gdip::GdipGetCellDescent(family, style, &descent);
        const double size = font.size;
        if (em > 0 && gdip::GdipCreateFont(family, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel,
                                           &current.font) == Gdiplus::Ok) {
            current.ascent = size * ascent / em;
            current.descent = size * descent / em;
        }
        gdip::GdipDeleteFontFamily(family);
        return current;
    }

    void save() {
        Gdiplus::GraphicsState state = 0;
        gdip::GdipSaveGraphics(graphics(), &state);
        saved.push_back({state, offset, clip, font});
    }

    void restore() {
        if (saved.empty()) return;
        const Saved last = saved.back();
        saved.pop_back();
        gdip::GdipRestoreGraphics(graphics(), last.state);
        offset = last.offset;
        clip = last.clip;
        font = last.font;
    }
};

CDrawContext::CDrawContext(PixelBuffer& target) : native(std::make_unique<Native>(target)) {}

CDrawContext::~CDrawContext() {
    if (Gdiplus::GpGraphics* graphics = native->layers.front().graphics)
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
}

void CDrawContext::fillRect(const CRect& rect) {
    if (rect.isEmpty() || !native->graphics()) return;
    Gdiplus::GpSolidFill* brush = nullptr;
    if (gdip::GdipCreateSolidFill(argb(fillColor), &brush) != Gdiplus::Ok) return;
    gdip::GdipFillRectangleI(native->graphics(), brush, rect.left, rect.top, rect.width(), rect.height());
    gdip::GdipDeleteBrush(brush);
}

void CDrawContext::setFont(FontFace face, int size, bool bold) { native->font = {face, size, bold}; }

double CDrawContext::stringWidth(std::string_view text) {
    const Font& font = native->currentFont();
    if (text.empty() || !font.font || !native->graphics()) return 0.0;
    const std::wstring wide = os::widePath(text);
    const Gdiplus::RectF layout{0, 0, 0, 0};
    Gdiplus::RectF bounds{};
    gdip::GdipMeasureString(native->graphics(), wide.c_str(), static_cast<INT>(wide.size()), font.font, &layout,
                            native->format, &bounds, nullptr, nullptr);
    return bounds.Width;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, TextAlign align) {
    if (text.empty() || rect.isEmpty() || !native->graphics()) return;
    const Font& font = native->currentFont();
    if (!font.font) return;
    const double width = stringWidth(text);
    double x = rect.left;
    if (align == TextAlign::center) x = rect.left + (rect.width() - width) / 2;
    if (align == TextAlign::right) x = rect.right - width;
    // The baseline sits where it would on Linux: the cell's middle at the rectangle's.
    const double baseline = rect.top + (rect.height() + font.ascent - font.descent) / 2;
    const double top = static_cast<int>(baseline + 0.5) - font.ascent;
    Gdiplus::GpSolidFill* brush = nullptr;
    if (gdip::GdipCreateSolidFill(argb(fontColor), &brush) != Gdiplus::Ok) return;
    const std::wstring wide = os::widePath(text);
    pushClip(rect);
    const Gdiplus::RectF at{static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(top), 0, 0};
    gdip::GdipDrawString(native->graphics(), wide.c_str(), static_cast<INT>(wide.size()), font.font, &at,
                         native->format, brush);
    popClip();
    gdip::GdipDeleteBrush(brush);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source) {
    if (!bitmap.native() || !bitmap.native()->bitmap || dest.isEmpty() || !native->graphics()) return;
    gdip::GdipDrawImageRectRectI(native->graphics(), bitmap.native()->bitmap, dest.left, dest.top, dest.width(),
                                 dest.height(), source.x, source.y, dest.width(), dest.height(), Gdiplus::UnitPixel,
                                 nullptr, nullptr, nullptr);
}

void CDrawContext::pushOffset(int dx, int dy) {
    native->save();
    native->offset = native->offset.offset(dx, dy);
    gdip::GdipTranslateWorldTransform(native->graphics(), static_cast<Gdiplus::REAL>(dx),
                                      static_cast<Gdiplus::REAL>(dy), Gdiplus::MatrixOrderPrepend);
}

void CDrawContext::popOffset() { native->restore(); }

void CDrawContext::pushClip(const CRect& rect) {
    native->save();
    native->clip = native->clip.intersect(rect.offset(native->offset.x, native->offset.y));
    gdip::GdipSetClipRectI(native->graphics(), rect.left, rect.top, rect.width(), rect.height(),
                           Gdiplus::CombineModeIntersect);
}

void CDrawContext::popClip() { native->restore(); }

// The group is a transparent picture the size of the clip, drawn with the same
// coordinates; the offset and clip pushed inside it are popped inside it too.
void CDrawContext::beginGroup() {
    const CRect area = native->clip;
    auto group = std::make_unique<OwnedBitmap>(std::max(area.width(), 1), std::max(area.height(), 1),
                                               PixelFormat32bppPARGB);
    Gdiplus::GpGraphics* graphics = graphicsOn(group->bitmap);
    if (graphics)
        gdip::GdipTranslateWorldTransform(graphics, static_cast<Gdiplus::REAL>(native->offset.x - area.left),
                                          static_cast<Gdiplus::REAL>(native->offset.y - area.top),
                                          Gdiplus::MatrixOrderPrepend);
    native->layers.push_back({std::move(group), graphics, area});
}

void CDrawContext::endGroup() {
    if (native->layers.size() < 2) return;
    Native::Layer layer = std::move(native->layers.back());
    native->layers.pop_back();
    if (!layer.graphics) return;
    gdip::GdipDeleteGraphics(layer.graphics);
    const CRect& at = layer.area;
    if (at.isEmpty() || !native->graphics()) return;
    gdip::GdipDrawImageRectRectI(native->graphics(), layer.group->bitmap, at.left - native->offset.x,
                                 at.top - native->offset.y, at.width(), at.height(), 0, 0, at.width(), at.height(),
                                 Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

}  // namespace gui
