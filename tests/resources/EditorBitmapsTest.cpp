// The editor's pictures as the plug-in carries them: every number with its size,
// PNG bytes that decode to that size, and the few things about their look that
// the editor relies on.
#include "resources/EditorBitmaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "DecodedPicture.h"

namespace {

struct Listed {
    int id, width, height;
};

constexpr Listed kListed[] = {
    {108, 790, 501}, {156, 800, 30}, {132, 203, 213}, {139, 203, 76},  {142, 203, 137}, {133, 218, 160},
    {134, 218, 211}, {140, 218, 38}, {131, 233, 138}, {136, 233, 126}, {154, 233, 104}, {110, 90, 12},
    {111, 12, 12},   {115, 90, 8},   {116, 9, 8},     {113, 90, 8},    {114, 9, 8},     {120, 12, 12},
    {150, 52, 12},   {117, 13, 10},  {119, 13, 10},   {124, 13, 10},   {125, 13, 10},   {159, 13, 10},
    {147, 6, 8},     {148, 6, 8},    {146, 120, 14},  {149, 60, 14},   {153, 120, 16},
};

// The panels as the window lays them out: picture, left, top, right, bottom.
struct PanelRect {
    const char* name;
    int picture, left, top, right, bottom;
};

constexpr PanelRect kPanelRects[] = {
    {"Rhythm", 139, 30, 270, 233, 346},   {"Loop", 142, 30, 354, 233, 491},   {"Synthesizer", 133, 274, 46, 492, 206},
    {"Sampler", 134, 274, 225, 492, 436}, {"Filter", 131, 531, 46, 764, 184}, {"Panorama", 140, 274, 452, 492, 490},
    {"Chorus", 136, 531, 225, 764, 351},  {"Scale", 132, 30, 46, 233, 259},   {"Reverb", 154, 531, 385, 764, 489},
};

constexpr Rgb kText{90, 165, 255};
constexpr Rgb kTitle{85, 142, 250};

std::unique_ptr<DecodedPicture> decode(int id) {
    const gui::BitmapResource* resource = editorBitmaps().find(id);
    if (!resource) return nullptr;
    return std::make_unique<DecodedPicture>(*resource);
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a row that stand out from the panel face.
int shapeIn(const DecodedPicture& picture, int y, Rgb face) {
    int count = 0;
    for (int x = 0; x < picture.width(); ++x) count += contrast(picture.at(x, y), face) > 2.5;
    return count;
}

}  // namespace

TEST(EditorBitmaps, EveryListedPictureIsThereWithItsSizeAndDecodesToIt) {
    const gui::BitmapResourceTable table = editorBitmaps();
    EXPECT_EQ(table.count, 29);
    std::set<int> ids;
    for (int i = 0; i < table.count; ++i) EXPECT_TRUE(ids.insert(table.entries[i].id).second) << table.entries[i].id;
    for (const Listed& listed : kListed) {
        SCOPED_TRACE(listed.id);
        const gui::BitmapResource* resource = table.find(listed.id);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->width, listed.width);
        EXPECT_EQ(resource->height, listed.height);
        DecodedPicture picture(*resource);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture.width(), listed.width);
        EXPECT_EQ(picture.height(), listed.height);
    }
    EXPECT_EQ(table.find(109), nullptr);
    EXPECT_EQ(table.find(0), nullptr);
}

// The window background carries a frame exactly around each panel: the panel's
// face colour on its first pixels inside, a dark edge on the first pixel outside.
// Between the panels lies the lighter, grained faceplate.
TEST(WindowBackground, FramesEachPanelAtItsRectangle) {
    const auto background = decode(108);
    const auto patch = decode(153);
    ASSERT_TRUE(background && patch);
    const Rgb face = patch->at(0, 0);
    for (const PanelRect& p : kPanelRects) {
        SCOPED_TRACE(p.name);
        const int midX = (p.left + p.right) / 2, midY = (p.top + p.bottom) / 2;
        struct Edge {
            int insideX, insideY, dx, dy;
        };
        const Edge edges[] = {
            {p.left, midY, -1, 0}, {p.right - 1, midY, 1, 0}, {midX, p.top, 0, -1}, {midX, p.bottom - 1, 0, 1}};
        for (const Edge& e : edges) {
            SCOPED_TRACE(testing::Message() << "edge at " << e.insideX << ", " << e.insideY);
            const Rgb inside = background->at(e.insideX, e.insideY);
            const Rgb edge = background->at(e.insideX + e.dx, e.insideY + e.dy);
            EXPECT_TRUE(near(inside, face, 0)) << describe(inside);
            EXPECT_LT(luminance(edge), luminance(inside)) << describe(edge);
        }
    }
    std::set<int> grain;
    for (int y = 100; y < 200; ++y) {
        const Rgb plate = background->at(253, y);
        EXPECT_GT(luminance(plate), 1.5 * luminance(face)) << y << ": " << describe(plate);
        grain.insert(plate.g);
    }
    EXPECT_GE(grain.size(), 5u);
}

// Labels and value displays paint picture 153 behind their text, and track and
// handle pictures carry the face colour around their grooves: on every panel the
// face must be that colour, or each would show as a box.
TEST(PanelPictures, FaceMatchesTheLabelPatch) {
    const auto patch = decode(153);
    ASSERT_TRUE(patch);
    const Rgb face = patch->at(0, 0);
    struct At {
        int id, x, y;
    };
    for (At at : {At{110, 45, 0}, {150, 26, 0}, {115, 45, 0}, {113, 45, 7}, {116, 0, 5}, {114, 0, 2}, {120, 0, 0}}) {
        const auto control = decode(at.id);
        EXPECT_TRUE(near(control->at(at.x, at.y), face, 0)) << at.id << ": " << describe(control->at(at.x, at.y));
    }
    for (const PanelRect& p : kPanelRects) {
        const auto panel = decode(p.picture);
        const int w = p.right - p.left, h = p.bottom - p.top;
        for (auto [x, y] : {std::pair{w - 8, h - 8}, {w / 2, 18}, {w - 30, h / 2 + 1}}) {
            EXPECT_TRUE(near(panel->at(x, y), face, 0))
                << p.name << " at " << x << ", " << y << ": " << describe(panel->at(x, y));
        }
    }
}

TEST(PanelPictures, TextAndTitlesAreReadable) {
    for (const PanelRect& p : kPanelRects) {
        const auto panel = decode(p.picture);
        SCOPED_TRACE(p.name);
        // Titles sit in the header band from (4, 4), 12 pixels high.
        for (int y = 4; y < 16; ++y) EXPECT_GE(contrast(kTitle, panel->at(40, y)), 4.5) << "row " << y;
        EXPECT_GE(contrast(kText, panel->at(p.right - p.left - 10, 40)), 4.5);
    }
    for (int id : {146, 149, 153}) {
        const auto field = decode(id);
        EXPECT_GE(contrast(kText, field->at(field->width() / 2, field->height() / 2)), 4.5) << id;
    }
    // The title strip's captions: "Midi On", "Replay", "Instrument On", "Show Instrument", "1".
    const auto strip = decode(156);
    for (auto [x, y] : {std::pair{250, 6}, {250, 20}, {340, 16}, {470, 16}, {556, 16}}) {
        EXPECT_GE(contrast(kText, strip->at(x, y)), 4.5) << x << ", " << y << ": " << describe(strip->at(x, y));
    }
}

// The low member of a range pair has a downward triangle (wide at the top), the
// high member an upward one; the filter trigger's diamond is widest in the middle.
TEST(Handles, PointTheWayTheirRoleSays) {
    const auto low = decode(116), high = decode(114), diamond = decode(120), patch = decode(153);
    ASSERT_TRUE(low && high && diamond && patch);
    const Rgb face = patch->at(0, 0);
    EXPECT_GE(shapeIn(*low, 0, face), 8);
    EXPECT_LE(shapeIn(*low, 7, face), 3);
    EXPECT_LE(shapeIn(*high, 0, face), 3);
    EXPECT_GE(shapeIn(*high, 7, face), 8);
    EXPECT_LE(shapeIn(*diamond, 0, face), 4);
    EXPECT_GE(shapeIn(*diamond, 6, face), 10);
    EXPECT_LE(shapeIn(*diamond, 11, face), 4);
}

TEST(Buttons, StatesLookDifferent) {
    struct State {
        int id;
        bool lit, orange, playing;
    };
    const State states[] = {
        {117, false, false, false}, {119, true, false, false}, {124, false, false, true},
        {125, true, false, true},   {159, true, true, false},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.id);
        const auto button = decode(s.id);
        const Rgb centre = button->at(6, 6);
        const Rgb corner = button->at(0, 0);
        EXPECT_EQ(luminance(centre) > 0.2, s.lit) << describe(centre);
        if (s.lit) {
            EXPECT_EQ(centre.r > centre.b, s.orange) << describe(centre);
        }
        EXPECT_EQ(luminance(corner) > 0.3, s.playing) << describe(corner);
    }
    const auto off = decode(147), on = decode(148);
    EXPECT_LT(luminance(off->at(2, 3)), 0.1);
    EXPECT_GT(luminance(on->at(2, 3)), 0.2);
    EXPECT_GT(on->at(2, 3).b, on->at(2, 3).r);
}

// The Scale panel's keyboard has one key per scale slider row: rows at y 183
// (C) up to 135 (E), and 111 (F) up to 39 (B), 12 pixels each.
TEST(ScalePanel, KeyboardHasOneKeyPerSliderRow) {
    const auto scale = decode(132);
    ASSERT_TRUE(scale);
    const bool black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    for (int k = 0; k < 12; ++k) {
        const int top = k < 5 ? 183 - 12 * k : 111 - 12 * (k - 5);
        const Rgb key = scale->at(14, top + 5);
        if (black[k]) {
            EXPECT_LT(luminance(key), 0.05) << "pitch class " << k << ": " << describe(key);
        } else {
            EXPECT_GT(luminance(key), 0.3) << "pitch class " << k << ": " << describe(key);
        }
    }
    // The sliders start at x 54: the keyboard stays left of them.
    for (int y = 39; y < 195; ++y) EXPECT_TRUE(near(scale->at(54, y), scale->at(100, 200), 0)) << y;
}

// A wave symbol beside each oscillator level pair (16 rows each from y 17); the
// envelope rows below keep the plain face for their name labels.
TEST(SynthesizerPanel, WaveSymbolsBesideTheOscillatorRows) {
    const auto synth = decode(133);
    ASSERT_TRUE(synth);
    const Rgb face = synth->at(200, 150);
    for (int p = 0; p < 4; ++p) {
        int traced = 0;
        for (int y = 17 + 16 * p; y < 33 + 16 * p; ++y) {
            for (int x = 4; x < 46; ++x) traced += contrast(synth->at(x, y), face) > 3;
        }
        EXPECT_GT(traced, 15) << "pair " << p;
    }
    for (int y = 82; y < 146; ++y) {
        for (int x = 4; x < 46; ++x) ASSERT_TRUE(near(synth->at(x, y), face, 0)) << x << ", " << y;
    }
}
