// The editor toolkit's drawing: a frame shaped like the instrument's window
// (790 x 501 background, ten panels with pictures, 280 bitmap sliders, 120 text
// labels), drawn off-screen. Goals: a full redraw under 2 ms, an idle call with
// nothing to do under 20 us.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"

using namespace gui;

namespace {

// Cairo may hand over the PNG in several pieces, so each is appended to the vector passed as
// closure.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A textured picture, so that decoding and drawing do real work.
std::vector<unsigned char> picture(int width, int height, int seed) {
    // Stripes of three rows get a red level that depends on the row and the seed, between 0.1 and
    // 0.292, so pictures with different seeds differ and none is a single flat colour.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int y = 0; y < height; y += 3) {
        cairo_set_source_rgb(cr, 0.1 + 0.002 * ((y * seed) % 97), 0.12, 0.15 + 0.001 * (y % 50));
        cairo_rectangle(cr, 0, y, width, 3);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

class Label : public CView {
public:
    Label(const CRect& size, std::string text) : CView(size), text(std::move(text)) {}
    void draw(CDrawContext* context) override {
        context->setFont(FontFace::big, 10);
        context->setFontColor({90, 165, 255});
        context->drawString(text, size);
        // Clears the flag once the text is drawn; a label left dirty would give the idle
        // benchmarks work they mean to exclude.
        setDirty(false);
    }

private:
    std::string text;
};

// Member order matters, since members are destroyed in reverse: the frame and its views go before
// the bitmaps they point to, and the table entries go before the PNG bytes they point to. sliders
// keeps bare pointers to views placed in the panels.
struct EditorLikeFrame {
    std::vector<std::vector<unsigned char>> bytes;
    std::vector<BitmapResource> entries;
    std::vector<std::unique_ptr<CBitmap>> bitmaps;
    std::unique_ptr<CFrame> frame;
    std::vector<CControl*> sliders;

    EditorLikeFrame() {
        const int sizes[][3] = {{1, 790, 501}, {2, 218, 211}, {3, 90, 8}, {4, 9, 8}, {5, 120, 16}};
        for (const auto& s : sizes) bytes.push_back(picture(s[1], s[2], s[0]));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            entries.push_back({sizes[i][0], sizes[i][1], sizes[i][2], bytes[i].data(), bytes[i].size()});
        // The table points into entries, so it is made only after the last push_back; a later one
        // could move the array.
        const BitmapResourceTable table{entries.data(), static_cast<int>(entries.size())};
        // Ids run from 1 and positions from 0: bitmaps[0] is id 1, the 790 x 501 background.
        for (int id = 1; id <= 5; ++id) bitmaps.push_back(std::make_unique<CBitmap>(table, id));
        CBitmap* background = bitmaps[0].get();
        CBitmap* panelPicture = bitmaps[1].get();
        CBitmap* track = bitmaps[2].get();
        CBitmap* handle = bitmaps[3].get();
        CBitmap* labelPatch = bitmaps[4].get();

        frame = std::make_unique<CFrame>(CRect{0, 0, 790, 501}, nullptr);
        frame->setBackground(background);
        for (int p = 0; p < 10; ++p) {
            // Three panels to a row. The tenth, p = 9, lands at left 30 and top 391, so its 110
            // rows end exactly at the window's bottom edge, 501.
            const int left = 30 + (p % 3) * 250, top = 46 + (p / 3) * 115;
            auto* panel = static_cast<CViewContainer*>(
                frame->addView(new CViewContainer({left, top, left + 218, top + 110}, panelPicture)));
            for (int i = 0; i < 28; ++i) {
                // Columns of twelve: i = 27 is the fourth slider of the third column, at x = 144
                // and y = 40.
                const int y = 16 + (i % 12) * 8, x = 4 + (i / 12) * 70;
                // The handle is 9 wide and the track 90, so its left edge travels 81 pixels.
                auto* slider = new CHorizontalSlider({x, y, x + 90, y + 8}, nullptr, i, x, x + 81, handle, track);
                slider->setValue(0.37f);
                sliders.push_back(static_cast<CControl*>(panel->addView(slider)));
            }
            for (int i = 0; i < 12; ++i) {
                auto* label = new Label({100, 16 + i * 8, 220, 24 + i * 8}, " 20 - 350 ms");
                label->setBackground(labelPatch);
                panel->addView(label);
            }
        }
        // Draws once here, so that work done only on the first drawing stays out of the measured
        // loops.
        frame->redrawAll();
    }
};

void BM_FullRedraw(benchmark::State& state) {
    EditorLikeFrame editor;
    for (auto _ : state) editor.frame->redrawAll();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_IdleNothingDirty(benchmark::State& state) {
    EditorLikeFrame editor;
    // Uses up whatever building the frame left to do before the measured calls.
    editor.frame->idle();
    for (auto _ : state) benchmark::DoNotOptimize(editor.frame->idle());
}
BENCHMARK(BM_IdleNothingDirty)->Unit(benchmark::kMicrosecond);

// A drag: one slider moves per idle.
void BM_IdleOneSliderMoved(benchmark::State& state) {
    EditorLikeFrame editor;
    editor.frame->idle();
    float value = 0.0f;
    for (auto _ : state) {
        // The value differs from the previous one in each iteration, so the slider really moves;
        // above 0.9 it starts again at 0.
        value = value > 0.9f ? 0.0f : value + 0.05f;
        // Each panel adds 28 sliders, so number 17 sits in the first panel, in its second column.
        editor.sliders[17]->setValue(value);
        benchmark::DoNotOptimize(editor.frame->idle());
    }
}
BENCHMARK(BM_IdleOneSliderMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
