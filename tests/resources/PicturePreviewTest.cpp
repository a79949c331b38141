// Renders the pictures for people to look at: a contact sheet of all 29, the
// window background with the panel pictures at their places, and the same with
// the controls as the editor lays them out and sample text (plain cairo text
// here, not the editor's own drawing). All go to bitmaps/ in the build folder.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DecodedPicture.h"
#include "resources/EditorBitmaps.h"

namespace {

const std::string kFolder = std::string(BRUNAVEL_BINARY_DIR) + "/bitmaps";

// Draws on an in-memory cairo image. The constructor decodes every picture in the table once and
// keeps them by id, so later draws only look them up. The class owns the raw cairo handles; the
// map of unique_ptr keeps a copy from compiling, so they can't be released twice.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr_(cairo_create(surface_)) {
        const gui::BitmapResourceTable table = editorBitmaps();
        for (int i = 0; i < table.count; ++i) {
            pictures_[table.entries[i].id] = std::make_unique<DecodedPicture>(table.entries[i]);
        }
    }
    ~Canvas() {
        // The context holds its own reference to the surface, so both calls are needed before the
        // pixels are freed.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    // An id that is not in the table makes at() throw, which ends the running test as a failure,
    // so callers get no null to check.
    const DecodedPicture& picture(int id) { return *pictures_.at(id); }

    // A picture at (x, y); the editor clips it to its control's rectangle when
    // the control is smaller (clipW, clipH), showing the top-left part.
    void draw(int id, double x, double y, double scale = 1.0, double clipW = 0, double clipH = 0) {
        // Save and restore keep the clip, offset and scale of one picture from carrying over to
        // the next draw.
        cairo_save(cr_);
        // The clip is set before the translate and scale, so it is measured in canvas pixels
        // whatever the scale. A clipW of 0 means the whole picture, and clipH counts only together
        // with a positive clipW.
        if (clipW > 0) {
            cairo_rectangle(cr_, x, y, clipW, clipH);
            cairo_clip(cr_);
        }
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, scale, scale);
        cairo_set_source_surface(cr_, picture(id).surface(), 0, 0);
        // The filter belongs to the source pattern, which the call above has just replaced, so it
        // has to be set again on every draw. Nearest keeps enlarged pixels as sharp squares.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    // Text left-aligned in a box, centred vertically.
    void text(double x, double y, double h, const std::string& s, double size, Rgb c, bool bold = false) {
        cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_font_extents_t font;
        cairo_font_extents(cr_, &font);
        cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        // cairo places text by its baseline. With h 12, ascent 10 and descent 2 the baseline falls
        // at y + 10, so the text fills y to y + 12. Nothing clips it: a long string runs on past
        // its box.
        cairo_move_to(cr_, x, y + (h + font.ascent - font.descent) / 2);
        cairo_show_text(cr_, s.c_str());
    }

    void fill(double x, double y, double w, double h, Rgb c) {
        cairo_rectangle(cr_, x, y, w, h);
        cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        cairo_fill(cr_);
    }

    // False when cairo can't write the file, for instance because the folder is missing; the tests
    // create it first.
    bool save(const std::string& path) {
        return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

private:
    // Must stay declared before cr_: members are initialised in declaration order, and cr_ is
    // created from this surface.
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::map<int, std::unique_ptr<DecodedPicture>> pictures_;
};

constexpr Rgb kText{90, 165, 255};
constexpr Rgb kTitle{85, 142, 250};

// The window with its controls, in panel coordinates from (ox, oy).
class Window {
public:
    explicit Window(Canvas& canvas) : c_(canvas) {}

    // Sets the origin that every drawing method below adds to its coordinates. It holds until the
    // next call, so call it before the first control of each panel.
    void at(double x, double y) { ox_ = x, oy_ = y; }
    // v runs from 0 (handle at the left end) to 1 (right end) and is not clamped. The travel is
    // the track width less the handle width: with 110 (90 wide) and 111 (12 wide) it is 78, so v
    // 0.45 puts the handle 35.1 pixels in. The handle is drawn second to lie on top of its track.
    void slider(double x, double y, double v, int track = 110, int handle = 111) {
        const DecodedPicture& t = c_.picture(track);
        const DecodedPicture& h = c_.picture(handle);
        c_.draw(track, ox_ + x, oy_ + y);
        c_.draw(handle, ox_ + x + v * (t.width() - h.width()), oy_ + y);
    }
    // Two sliders stacked without a gap, the low value above the high one. Each track is 8 pixels
    // high, so a pair takes 16 pixels, the row step used wherever pairs are listed.
    void pair(double x, double y, double lo, double hi) {
        slider(x, y, lo, 115, 116);
        slider(x, y + 8, hi, 113, 114);
    }
    void display(double x, double y, double w, double h, const std::string& s) { label(x, y, w, h, s, 10); }
    void label(double x, double y, double w, double h, const std::string& s, double size = 11) {
        // The patch is 120 by 16 and is cut to the box, never stretched. In a box 20 high it
        // covers the first 16 rows, while the text is still centred in all 20.
        c_.draw(153, ox_ + x, oy_ + y, 1.0, w, h);
        c_.text(ox_ + x, oy_ + y, h, s, size, kText);
    }
    void field(int id, double x, double y, const std::string& s) {
        c_.draw(id, ox_ + x, oy_ + y);
        // The 14 is the height of both field pictures, 146 and 149.
        c_.text(ox_ + x + 1, oy_ + y, 14, s, 11, kText);
    }
    void button(int id, double x, double y) { c_.draw(id, ox_ + x, oy_ + y); }
    // No patch is painted here, so the text lies directly on the title strip. Its 14 pixel box
    // starts 2 pixels above y.
    void caption(double x, double y, const std::string& s) { c_.text(ox_ + x, oy_ + y - 2, 14, s, 12, kText); }

private:
    // Only a reference: the canvas must outlive the Window.
    Canvas& c_;
    double ox_ = 0, oy_ = 0;
};

// x and y are the panel's top left corner in the window. A null title, as on the strip 156, means
// that no title is drawn.
struct PanelAt {
    int picture, x, y;
    const char* title;
};

constexpr PanelAt kPanels[] = {
    {139, 30, 270, "Rhythm"}, {142, 30, 354, "Loop"},      {133, 274, 46, "Synthesizer"}, {134, 274, 225, "Sampler"},
    {131, 531, 46, "Filter"}, {140, 274, 452, "Panorama"}, {136, 531, 225, "Chorus"},     {132, 30, 46, "Scale"},
    {156, 0, 0, nullptr},     {154, 531, 385, "Reverb"},
};

void drawPanels(Canvas& canvas) {
    // The background covers the whole canvas, so it has to come before the panels.
    canvas.draw(108, 0, 0);
    for (const PanelAt& p : kPanels) {
        canvas.draw(p.picture, p.x, p.y);
        if (p.title) canvas.text(p.x + 4, p.y + 4, 12, p.title, 12, kTitle, true);
    }
}

// Expects drawPanels to have run on the same canvas. The origins passed to at() repeat the corners
// in kPanels, so a panel that moves must be changed in both places. The values are samples.
void drawControls(Canvas& canvas) {
    Window w(canvas);

    w.at(30, 270);
    w.label(4, 22, 45, 12, "density");
    w.slider(49, 22, 0.45);
    w.label(4, 38, 45, 12, "length");
    w.slider(49, 38, 0.7);

    w.at(30, 354);
    const char* loopNames[] = {"repeat", "new note", "rewrite", "new sound", "rewrite"};
    for (int j = 0; j < 5; ++j) {
        w.label(4, 17 + 12 * j, 65, 12, loopNames[j]);
        // Handle and display show the same sample value: j 0 gives 0.1 and 10 %, j 4 gives 0.9 and
        // 90 %.
        w.slider(69, 17 + 12 * j, 0.2 * j + 0.1);
        w.display(159, 17 + 12 * j, 37, 12, " " + std::to_string(20 * j + 10) + " %");
    }
    w.label(6, 82, 73, 10, "bar on", 11);
    w.label(6, 97, 73, 10, "compose", 11);
    w.label(6, 112, 73, 10, "compose all", 11);
    const int barPictures[] = {119, 119, 125, 117, 119, 117};
    for (int b = 0; b < 6; ++b) {
        w.button(barPictures[b], 79 + 15 * b, 84);
        w.button(117, 79 + 15 * b, 99);
    }
    w.button(117, 79, 114);

    w.at(274, 46);
    const double levels[4][2] = {{0.1, 0.8}, {0.0, 0.3}, {0.5, 0.6}, {0.2, 0.9}};
    for (int p = 0; p < 4; ++p) {
        w.pair(46, 17 + 16 * p, levels[p][0], levels[p][1]);
        w.display(
            136, 17 + 16 * p, 73, 16,
            " " + std::to_string(int(levels[p][0] * 100)) + " - " + std::to_string(int(levels[p][1] * 100)) + " %");
    }
    const char* envelope[] = {"attack", "decay", "sustain", "release"};
    const char* envelopeText[] = {" 5 - 40 ms", " 100 - 400 ms", " 30 - 70 %", " 200 - 900 ms"};
    for (int q = 0; q < 4; ++q) {
        w.label(4, 82 + 16 * q, 42, 20, envelope[q]);
        w.pair(46, 82 + 16 * q, 0.1 + 0.1 * q, 0.4 + 0.15 * q);
        w.display(136, 82 + 16 * q, 77, 16, envelopeText[q]);
    }

    w.at(274, 225);
    const char* names[] = {"kick.wav", "snare.wav", "error: bell.wav", "-"};
    for (int k = 0; k < 4; ++k) {
        // Four sample slots, 48 pixels apart: their tops are at 19, 67, 115 and 163.
        const double y0 = 19 + 48 * k;
        w.field(146, 4, y0, names[k]);
        w.label(133, y0, 15, 10, "on");
        w.button(k < 2 ? 119 : 117, 148, y0);
        w.label(167, y0, 26, 10, "load");
        w.button(117, 193, y0);
        w.field(149, 4, y0 + 14, "pitch: 0.00");
        // Twelve steps of 6 pixels, from x 66 to 138, with one lit: step 5 for the first slot, up
        // to step 8 for the fourth.
        for (int i = 0; i < 12; ++i) w.button(i == 6 + k - 1 ? 148 : 147, 66 + 6 * i, y0 + 16);
        w.slider(142, y0 + 14, 1.0 - 0.2 * k, 150, 111);
        w.field(149, 4, y0 + 28, "vol: 80 %");
        w.slider(68, y0 + 28, 0.2 + 0.1 * k);
    }

    w.at(531, 46);
    w.label(4, 16, 55, 12, "trigger");
    w.slider(59, 16, 0.3, 110, 120);
    w.display(149, 16, 80, 12, " 60 %");
    const char* filterNames[] = {"f1", "f2", "tSweep", "resonance", "quality", "mix"};
    const char* filterText[] = {" 0.30 - 5.80 kHz", " 1.20 - 8.70 kHz", " 120 - 600 ms",
                                " 2.20 - 30.10",    " 3.50 - 6.20",     " 100 - 40 %"};
    for (int p = 0; p < 6; ++p) {
        // Two groups of three pairs, at 28, 44, 60 and at 77, 93, 109. The first group ends at 76,
        // which leaves one pixel between them.
        const double y = p < 3 ? 28 + 16 * p : 77 + 16 * (p - 3);
        w.label(4, y, 55, 20, filterNames[p]);
        w.pair(59, y, 0.15 * p, 0.5 + 0.08 * p);
        w.display(149, y, 80, 16, filterText[p]);
    }

    w.at(274, 452);
    w.pair(59, 17, 0.3, 0.7);

    w.at(531, 225);
    const char* chorus[] = {"mix", "delay R", "freq   R", "fb      R", "delay L", "freq   L", "fb      L", "cross fb"};
    const char* chorusText[] = {" 50 %", " 12.50 ms", " 0.80 Hz", " 20 %", " 11.00 ms", " 0.60 Hz", " 25 %", " 10 %"};
    for (int j = 0; j < 8; ++j) {
        w.label(4, 18 + 12 * j, 55, 12, chorus[j]);
        w.slider(59, 18 + 12 * j, 0.1 * j + 0.1);
        w.display(149, 18 + 12 * j, 45, 12, chorusText[j]);
    }

    w.at(30, 46);
    w.label(4, 17, 50, 20, "range");
    w.pair(54, 17, 0.28, 0.64);
    w.display(144, 17, 55, 16, "C#-1 - C 2");
    const int weights[12] = {100, 0, 40, 0, 80, 60, 0, 90, 0, 50, 0, 30};
    for (int k = 0; k < 12; ++k) {
        // Rows go upwards as k rises. From k 4 (135) to k 5 (111) the step is 24 instead of 12,
        // which leaves one row empty.
        const int y = k < 5 ? 183 - 12 * k : 111 - 12 * (k - 5);
        w.slider(54, y, weights[k] / 100.0);
        w.display(144, y, 55, 12, " " + std::to_string(weights[k]) + " %");
    }

    // The title strip lies at the window's corner, so these are plain window coordinates.
    w.at(0, 0);
    w.button(159, 298, 3);
    w.caption(246, 2, "Midi On");
    w.button(117, 298, 16);
    w.caption(246, 15, "Replay");
    w.button(159, 422, 12);
    w.caption(332, 11, "Instrument On");
    w.caption(452, 11, "Show Instrument");
    for (int j = 0; j < 4; ++j) {
        w.button(j == 0 ? 159 : 117, 565 + 28 * j, 12);
        w.caption(553 + 28 * j, 11, std::to_string(j + 1));
    }

    w.at(531, 385);
    const char* reverb[] = {"feedback", "damping", "size", "early ref", "width", "mix"};
    const char* reverbText[] = {" 92 %", " 40 %", " 55.00 m", " 30 %", " 80 %"};
    for (int j = 0; j < 6; ++j) {
        w.label(4, 19 + 12 * j, 51, 12, reverb[j]);
        w.slider(55, 19 + 12 * j, 0.15 * j + 0.1);
        // The last row, "mix", has no display: reverbText holds five strings for six rows, and
        // this test keeps the index inside it.
        if (j < 5) w.display(145, 19 + 12 * j, 80, 12, reverbText[j]);
    }
}

// cairo and fontconfig keep the fonts of the sample text cached; freed at the
// end, so that leak checks see only our own allocations.
class ReleaseFonts : public testing::Environment {
public:
    void TearDown() override {
        // cairo goes first, since its cached fonts still hold fontconfig objects. It also needs
        // all cairo objects gone by now; the canvases are local to the tests, so they are.
        cairo_debug_reset_static_data();
        FcFini();
    }
};

// Registers the environment during static initialisation, before the tests run. googletest takes
// ownership and deletes it, so nothing here may.
const testing::Environment* const kReleaseFonts = testing::AddGlobalTestEnvironment(new ReleaseFonts);

}  // namespace

// Checks only that both files get written; how the pictures look is left to the person opening
// them.
TEST(PicturePreview, Window) {
    std::filesystem::create_directories(kFolder);
    Canvas panels(790, 501);
    drawPanels(panels);
    EXPECT_TRUE(panels.save(kFolder + "/preview-panels.png"));
    Canvas window(790, 501);
    drawPanels(window);
    drawControls(window);
    EXPECT_TRUE(window.save(kFolder + "/preview-window.png"));
}

TEST(PicturePreview, ContactSheet) {
    std::filesystem::create_directories(kFolder);
    const gui::BitmapResourceTable table = editorBitmaps();
    // Large pictures at their size, small ones enlarged, flowing in rows; the
    // first pass only measures the height.
    constexpr double kWidth = 1320;
    // Runs twice with identical arithmetic, and only the drawing depends on canvas. Placement must
    // not, or the measured height would no longer fit what is drawn.
    auto layOut = [&](Canvas* canvas) {
        double x = 10, y = 10, rowHeight = 0;
        for (int i = 0; i < table.count; ++i) {
            const gui::BitmapResource& r = table.entries[i];
            // A picture 12 wide is shown 72 wide, one of 90 becomes 270, and anything over 120
            // keeps its size.
            const double scale = r.width <= 13 ? 6 : r.width <= 120 ? 3 : 1;
            const double w = r.width * scale, h = r.height * scale;
            // Starts a new row when the picture would pass x 1310: one 800 wide at x 814 would end
            // at 1614, so it goes to x 10 below the tallest item of the row.
            if (x + w > kWidth - 10) x = 10, y += rowHeight + 30, rowHeight = 0;
            if (canvas) {
                canvas->text(x, y, 14, std::to_string(r.id), 12, {230, 230, 230}, true);
                canvas->draw(r.id, x, y + 16, scale);
            }
            x += std::max(w, 30.0) + 14;
            // The extra 16 is the room for the id above the picture.
            rowHeight = std::max(rowHeight, h + 16);
        }
        // y moves only on a wrap, so the last row's height is still to be added.
        return y + rowHeight + 10;
    };
    const double height = layOut(nullptr);
    Canvas canvas{int(kWidth), int(height)};
    canvas.fill(0, 0, kWidth, height, {60, 62, 68});
    layOut(&canvas);
    EXPECT_TRUE(canvas.save(kFolder + "/contact-sheet.png"));
}
