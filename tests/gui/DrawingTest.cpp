// Off-screen rendering, checked at known pixels: no X server is involved.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "TestPictures.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

using namespace gui;
using guitest::pixel;

namespace {

// Plain, opaque colours let the tests compare pixels for equality, because neither PNG storage nor
// a whole-pixel fill alters them.
constexpr CColor kRed{255, 0, 0};
constexpr CColor kGreen{0, 255, 0};
constexpr CColor kBlue{0, 0, 255};
constexpr CColor kYellow{255, 255, 0};
constexpr CColor kGrey{40, 40, 40};

// Draws whatever the test asks, through the drawing context.
class PaintView : public CView {
public:
    using Paint = std::function<void(CDrawContext*, const CRect&)>;
    // Inside the parentheses paint is the parameter, which hides the member of the same name, so
    // the move takes from the argument.
    PaintView(const CRect& size, Paint paint) : CView(size), paint(std::move(paint)) {}
    // Passes the view's own rectangle, in its parent's coordinates, to the test's function. This
    // override replaces CView's draw, so it must clear the dirty flag itself; otherwise the view
    // would still count as dirty after being drawn.
    void draw(CDrawContext* context) override {
        paint(context, size);
        setDirty(false);
    }

private:
    // May hold a lambda that captures test locals by reference, so those locals must outlive the
    // frame's drawing.
    Paint paint;
};

struct Pictures : ::testing::Test {
    guitest::PictureTable pictures;
    BitmapResourceTable table;
    void SetUp() override {
        // Four bands of 10 by 6 side by side: red at x = 0 to 9, green at 10 to 19, blue at 20 to
        // 29 and yellow at 30 to 39. The drawing tests below work out their source pixels from
        // this layout.
        pictures.add(7, guitest::bandsPng({kRed, kGreen, kBlue, kYellow}, 10, 6), 40, 6);
        // Registered with a size of 5 by 5 although the bytes are no PNG. The bitmap must still
        // report 0 by 0, so the registered size must not be used when decoding fails.
        pictures.add(8, {'n', 'o', 't', 'p', 'n', 'g'}, 5, 5);
        table = pictures.table();
    }
};

TEST_F(Pictures, BitmapLoadsByNumberWithItsSize) {
    CBitmap bands(table, 7);
    EXPECT_TRUE(bands.isLoaded());
    EXPECT_EQ(bands.getWidth(), 40);
    EXPECT_EQ(bands.getHeight(), 6);
    EXPECT_EQ(bands.getResourceId(), 7);
}

TEST_F(Pictures, MissingOrUndecodableBitmapIsEmpty) {
    // 8 is registered but cannot be decoded, 9 was not added, and -1 can be no index; the three
    // must look the same to a caller.
    for (int id : {8, 9, -1}) {
        CBitmap missing(table, id);
        EXPECT_FALSE(missing.isLoaded()) << id;
        EXPECT_EQ(missing.getWidth(), 0) << id;
        EXPECT_EQ(missing.getHeight(), 0) << id;
    }
    CBitmap none(BitmapResourceTable{}, 7);
    EXPECT_FALSE(none.isLoaded());
}

TEST_F(Pictures, FilledRectangleCoversExactlyItsPixels) {
    CFrame frame({0, 0, 60, 40}, nullptr);
    frame.setBackgroundColor(kGrey);
    frame.addView(new PaintView({10, 5, 30, 15}, [](CDrawContext* c, const CRect& r) {
        c->setFillColor(kRed);
        c->fillRect(r);
    }));
    frame.redrawAll();
    // Left and top belong to a rectangle, right and bottom do not: {10, 5, 30, 15} covers x = 10
    // to 29 and y = 5 to 14. The checks sit on both sides of these edges to catch a shift by one
    // pixel.
    EXPECT_EQ(pixel(frame, 10, 5), kRed);
    EXPECT_EQ(pixel(frame, 29, 14), kRed);
    EXPECT_EQ(pixel(frame, 9, 5), kGrey);
    EXPECT_EQ(pixel(frame, 30, 14), kGrey);
    EXPECT_EQ(pixel(frame, 29, 15), kGrey);
    EXPECT_EQ(pixel(frame, 0, 0), kGrey);
}

TEST_F(Pictures, PartOfBitmapLandsWhereAsked) {
    // Declared before the frame so that it is still alive while the view's lambda, which holds a
    // reference to it, can be called.
    CBitmap bands(table, 7);
    CFrame frame({0, 0, 60, 40}, nullptr);
    frame.setBackgroundColor(kGrey);
    // The third band (blue) drawn at (20, 20).
    frame.addView(new PaintView({20, 20, 30, 26}, [&](CDrawContext* c, const CRect& r) {
        // The last argument is the point in the picture that lands on the rectangle's top left
        // corner; x = 20 is where the third band starts, and the rectangle is exactly one band in
        // size.
        c->drawBitmap(bands, r, {20, 0});
    }));
    frame.redrawAll();
    EXPECT_EQ(pixel(frame, 20, 20), kBlue);
    EXPECT_EQ(pixel(frame, 29, 25), kBlue);
    EXPECT_EQ(pixel(frame, 30, 25), kGrey);
    EXPECT_EQ(pixel(frame, 19, 20), kGrey);
    EXPECT_EQ(pixel(frame, 20, 26), kGrey);
}

TEST_F(Pictures, ViewSmallerThanItsBackgroundShowsTheTopLeftPart) {
    CBitmap bands(table, 7);
    CFrame frame({0, 0, 60, 40}, nullptr);
    frame.setBackgroundColor(kGrey);
    // 15 by 3 pixels, while its background is 40 by 6, so both directions have something to cut.
    CView* view = frame.addView(new CView({5, 5, 20, 8}));
    view->setBackground(&bands);
    frame.redrawAll();
    EXPECT_EQ(pixel(frame, 5, 5), kRed);
    // Frame pixel (15, 7) is (10, 2) in the view, the first column of the green band, which shows
    // that the picture is cut and not scaled to fit.
    EXPECT_EQ(pixel(frame, 15, 7), kGreen);
    EXPECT_EQ(pixel(frame, 20, 5), kGrey);
    EXPECT_EQ(pixel(frame, 5, 8), kGrey);
}

TEST_F(Pictures, ChildrenOfAContainerDrawRelativeToIt) {
    CBitmap bands(table, 7);
    // Drawing through an offscreen buffer and drawing directly shift the origin in different ways,
    // so both must end in the same pixels.
    for (bool offscreen : {true, false}) {
        CFrame frame({0, 0, 60, 40}, nullptr);
        frame.setBackgroundColor(kGrey);
        auto* panel = static_cast<CViewContainer*>(frame.addView(new CViewContainer({30, 10, 50, 30})));
        panel->setBackgroundColor(kBlue);
        panel->useOffscreen(offscreen);
        // The rectangle is relative to the panel at (30, 10), so it covers x = 32 to 33 and y = 13
        // to 14 in the frame.
        panel->addView(new PaintView({2, 3, 4, 5}, [](CDrawContext* c, const CRect& r) {
            c->setFillColor(kYellow);
            c->fillRect(r);
        }));
        frame.redrawAll();
        EXPECT_EQ(pixel(frame, 32, 13), kYellow) << offscreen;
        EXPECT_EQ(pixel(frame, 33, 14), kYellow) << offscreen;
        EXPECT_EQ(pixel(frame, 34, 14), kBlue) << offscreen;
        // Would be yellow if the child's rectangle were taken as frame coordinates.
        EXPECT_EQ(pixel(frame, 2, 3), kGrey) << offscreen;
        EXPECT_EQ(pixel(frame, 50, 10), kGrey) << offscreen;
    }
}

// A panel that draws a strip over its children and always redraws whole, the way
// titled panels do: draw and drawRect calling each other must not loop.
TEST_F(Pictures, ContainerSubclassMayDrawOverItsChildren) {
    struct Panel : CViewContainer {
        using CViewContainer::CViewContainer;
        // The children are drawn first and the strip afterwards; in the reverse order a child
        // covering the top two rows would hide it.
        void draw(CDrawContext* context) override {
            CViewContainer::draw(context);
            context->setFillColor(kRed);
            context->fillRect({size.left, size.top, size.right, size.top + 2});
        }
        // Ignores the dirty area and draws the whole panel, because redrawing just a child would
        // paint over the strip. The base draw must therefore not come back through the virtual
        // drawRect, or the two would recurse without end.
        void drawRect(CDrawContext* context, const CRect&) override { draw(context); }
    };
    CFrame frame({0, 0, 60, 40}, nullptr);
    frame.setBackgroundColor(kGrey);
    auto* panel = static_cast<CViewContainer*>(frame.addView(new Panel({10, 10, 50, 30})));
    panel->setBackgroundColor(kBlue);
    // Fills the whole 40 by 20 panel, including the two rows the strip takes, so the strip shows
    // only if it is painted last.
    CView* child = panel->addView(new PaintView({0, 0, 40, 20}, [](CDrawContext* c, const CRect& r) {
        c->setFillColor(kGreen);
        c->fillRect(r);
    }));
    frame.redrawAll();
    EXPECT_EQ(pixel(frame, 10, 10), kRed);
    EXPECT_EQ(pixel(frame, 10, 12), kGreen);
    // Marks the child alone as dirty, so idle takes the path for partial redraws; the strip at y =
    // 11 must survive it.
    child->invalid();
    frame.idle();
    EXPECT_EQ(pixel(frame, 30, 11), kRed);
    EXPECT_EQ(pixel(frame, 30, 20), kGreen);
}

TEST_F(Pictures, TextIsDrawnInsideItsRectangleOnly) {
    CFrame frame({0, 0, 120, 40}, nullptr);
    frame.setBackgroundColor(kBlackCColor);
    // 60 pixels wide, too narrow for the string at this size, so the text has to be cut.
    const CRect box{10, 10, 70, 26};
    frame.addView(new PaintView(box, [](CDrawContext* c, const CRect& r) {
        c->setFont(FontFace::big, 14);
        c->setFontColor(kWhiteCColor);
        c->drawString("Sampler Sampler", r);
    }));
    frame.redrawAll();
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Any pixel that is not pure black counts as ink, including faint letter edges, which
            // makes the check outside the box strict.
            if (pixel(frame, x, y) == kBlackCColor) continue;
            (box.pointInside({x, y}) ? inside : outside)++;
        }
    }
    // Guards against a pass in which no text was drawn, since then the outside count would be zero
    // too.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);  // the long text is clipped at the rectangle's right edge
}

TEST_F(Pictures, TextAlignsLeftCentreAndRight) {
    // Where the leftmost ink lies for each alignment of one short word.
    auto leftmostInk = [](TextAlign align) {
        // A fresh frame for each alignment, so no ink from an earlier call can be found. It dies
        // before the lambda returns, which keeps the captured reference to align valid.
        CFrame frame({0, 0, 200, 30}, nullptr);
        frame.setBackgroundColor(kBlackCColor);
        frame.addView(new PaintView({0, 0, 200, 30}, [&](CDrawContext* c, const CRect& r) {
            c->setFont(FontFace::normal, 12, true);
            c->setFontColor(kWhiteCColor);
            c->drawString("Mix", r, align);
        }));
        frame.redrawAll();
        // Columns are the outer loop, so the first pixel found belongs to the leftmost inked
        // column.
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 30; ++y)
                if (!(pixel(frame, x, y) == kBlackCColor)) return x;
        return -1;
    };
    EXPECT_LE(leftmostInk(TextAlign::left), 2);
    // A word about 24 pixels wide centred in 200 starts at (200 - 24) / 2 = 88. The tolerance of 8
    // leaves room for fonts that differ between machines.
    EXPECT_NEAR(leftmostInk(TextAlign::center), 88, 8);
    EXPECT_GT(leftmostInk(TextAlign::right), 170);
}

TEST_F(Pictures, FrameWritesItselfAsPng) {
    CFrame frame({0, 0, 30, 20}, nullptr);
    frame.setBackgroundColor(kGreen);
    const auto path = std::filesystem::temp_directory_path() / "gui-frame-test.png";
    ASSERT_TRUE(frame.writePng(path.string()));
    // Reads the file back through cairo itself, so the check does not depend on the library's own
    // picture loading.
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the status of the surface it returns, not through a null
    // pointer.
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 30);
    // The last pixel of a 30 by 20 picture, so a file cut short or shifted would show here.
    EXPECT_EQ(pixel(back, 29, 19), kGreen);
    cairo_surface_destroy(back);
    std::filesystem::remove(path);
}

}  // namespace
