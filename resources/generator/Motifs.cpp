/*
 * Composes each element of the pictures as a list of shapes, without drawing anything: the lists
 * hold closures that run later, when a picture is rendered. Order is the main rule, since later
 * shapes cover earlier ones, so builders start with the ground and end with edges and highlights.
 * Coordinates count from the picture's own top-left pixel, and what falls outside is cut off.
 * Tracks and handles get their groove from the same helper, which keeps the two aligned when a
 * handle lies on its track.
 */
#include "Motifs.h"

#include <cmath>

#include "Palette.h"

namespace motif {

namespace {

using namespace palette;

// The shadow goes first and is shifted by (1, 1.5), so that it shows mostly below and to the right
// of the head, as if lit from the upper left. The slanted slot comes last, on top of the disc.
Shapes screw(Point c) {
    return {
        shape::glow({c.x + 1, c.y + 1.5}, 7, plateShadow, 0.8),
        shape::disc(c, 4.5, steelLight.mix(plateBottom, 0.35), steelDark.mix(plateShadow, 0.55)),
        shape::polyline({{c.x - 3, c.y + 1.6}, {c.x + 3, c.y - 1.6}}, plateShadow, 1.3, true),
    };
}

// The cut in the faceplate that a panel sits in: a soft shadow around it, a dark
// edge, light catching the lower right lip. Inside, the panel's face colour shows
// wherever a panel picture is missing.
Shapes panelFrame(Box r) {
    // The boxes shrink by one pixel per step and each covers the middle of the one before, so only
    // a ring of every layer stays visible. For the Scale panel at (30, 46), 203 x 213, the
    // outermost box starts at (26, 42) and measures 211 x 221. Reversing the order would leave
    // just the largest box.
    return {
        shape::roundBox(r.grown(4), 5, plateShadow.mix(plateTop, 0.55), plateShadow.mix(plateBottom, 0.55)),
        shape::roundBox(r.grown(3), 4, plateShadow.mix(plateTop, 0.3), plateShadow.mix(plateBottom, 0.3)),
        shape::bevel(r.grown(2), plateShadow, plateHighlight),
        shape::fill(r.grown(1), panelEdge),
        shape::fill(r, panelFace),
    };
}

// The groove a slider's handle runs in: a dark well, shadow above, a light lower lip.
Shapes groove(Box g) {
    return {
        shape::fill(g, well),
        shape::fill({g.x, g.y, g.w, 1}, wellShadow),
        shape::fill({g.x, g.bottom() - 1, g.w, 1}, wellLight),
    };
}

// Rows 4 to 7, the middle of a picture 12 pixels high. The track, the knob and the diamond share
// this box; changing it for one of them would break the line of the groove at the handle.
Box sliderGroove(int width) { return {0, 4, double(width), 4}; }

// A pair's two pictures are stacked, and its groove straddles the line between
// them: the low member shows the groove's upper half in its bottom rows, the high
// member the lower half in its top rows.
Box pairGroove(int width, PairMember member) { return {0, member == PairMember::low ? 6.0 : -2.0, double(width), 4}; }

// Works out the cycle in unit coordinates and then stretches it to the box. Pixel rows count
// downwards, so y is flipped: in a box with y 20.5 and h 8, the crest at 1 lands on 20.5, the zero
// line on 24.5 and the trough at -1 on 28.5.
std::vector<Point> waveCycle(Wave wave, Box b) {
    // One cycle in unit coordinates: x 0..1, y -1 (bottom) .. 1 (top).
    std::vector<Point> unit;
    // Jumps are two points with the same x, which the polyline joins by a vertical edge. Every
    // wave begins and ends at y 0, so cycles placed side by side in boxes with the same middle
    // connect.
    switch (wave) {
        case Wave::sine:
            for (int i = 0; i <= 32; ++i) unit.push_back({i / 32.0, std::sin(2 * M_PI * i / 32.0)});
            break;
        case Wave::saw: unit = {{0, 0}, {0.5, 1}, {0.5, -1}, {1, 0}}; break;
        case Wave::triangle: unit = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}}; break;
        case Wave::square: unit = {{0, 0}, {0, 1}, {0.5, 1}, {0.5, -1}, {1, -1}, {1, 0}}; break;
    }
    std::vector<Point> points;
    for (const Point& p : unit) points.push_back({b.x + p.x * b.w, b.y + (1 - p.y) * b.h / 2});
    return points;
}

}  // namespace

// Grain and vignette work on what is already painted, so they come after the plate's gradient and
// before the frames and screws, which stay free of both. The shadow at y 30 begins where the title
// strip, 30 pixels high, ends.
Shapes windowBackground(int width, int height, const PanelPlace* panels, int panelCount) {
    const Box all{0, 0, double(width), double(height)};
    Shapes shapes{
        shape::verticalGradient(all, plateTop, plateBottom),
        shape::grain(all, 7, 40, 108),
        shape::vignette(all, 0.3),
        // The title strip casts a shadow onto the plate below it.
        shape::verticalGradient({0, 30, all.w, 6}, plateShadow, plateShadow.mix(plateBottom, 0.9)),
    };
    for (int i = 0; i < panelCount; ++i) {
        const PanelPlace& p = panels[i];
        shapes = shapes + panelFrame({double(p.x), double(p.y), double(p.width), double(p.height)});
    }
    for (Point at : {Point{14, 48}, Point{776, 48}, Point{14, 488}, Point{776, 488}}) shapes = shapes + screw(at);
    return shapes;
}

// The positions are tuned to a strip 30 pixels high. Both waves have their zero line at y 15: the
// first runs from x 16 to 42, the second continues from 42 to 55 at a smaller height, and the
// point sits at (63, 15). Moving one of these boxes alone would break the line.
Shapes titleStrip(int width, int height) {
    const Box all{0, 0, double(width), double(height)};
    const Box controls{240, 2, 428, all.h - 4};
    return {
        shape::verticalGradient(all, headerTop.mix(plateTop, 0.5), plateShadow.mix(panelFace, 0.5)),
        shape::grain(all, 3, 60, 156),
        shape::fill({0, 0, all.w, 1}, plateHighlight),
        shape::fill({0, all.h - 2, all.w, 1}, orangeDeep.mix(plateShadow, 0.55)),
        shape::fill({0, all.h - 1, all.w, 1}, plateShadow),
        // A recessed plate behind the switches and their captions.
        shape::roundBox(controls, 3, well, panelFace),
        shape::bevel(controls, wellShadow, panelLight),
        // The mark at the left: a wave running into an orange point.
        shape::polyline(waveCycle(Wave::sine, {16, 8, 26, 14}), blue, 2.0, true),
        shape::polyline(waveCycle(Wave::sine, {42, 11, 13, 8}), blue.mix(panelFace, 0.4), 1.5, true),
        shape::glow({63, 15}, 6, orange, 0.6),
        shape::disc({63, 15}, 2.2, orangeBright, orange),
    };
}

// The header band fills rows 0 to 14 and its rule row 15. The dark edge then covers the outermost
// pixels of the band, and the bevel goes one pixel further in, over the ends of the rule. Below
// the header the ground is the same flat colour that face uses, which lets such patches blend in.
Shapes panel(int width, int height) {
    const Box all{0, 0, double(width), double(height)};
    return {
        shape::fill(all, panelFace),
        shape::verticalGradient({0, 0, all.w, 15}, headerTop, headerBottom),
        shape::fill({1, 15, all.w - 2, 1}, headerRule),
        shape::fill({0, 0, all.w, 1}, panelEdge),
        shape::fill({0, all.h - 1, all.w, 1}, panelEdge),
        shape::fill({0, 0, 1, all.h}, panelEdge),
        shape::fill({all.w - 1, 0, 1, all.h}, panelEdge),
        shape::bevel({1, 1, all.w - 2, all.h - 2}, panelLight, panelDark),
    };
}

Shapes face(int width, int height) { return {shape::fill({0, 0, double(width), double(height)}, panelFace)}; }

// Takes two rows, a dark one at y and a light one at y + 1, which together read as a cut lit from
// above.
Shapes rule(double x, double y, double width) {
    return {shape::fill({x, y, width, 1}, panelDark.mix(panelEdge, 0.5)),
            shape::fill({x, y + 1, width, 1}, panelLight.mix(panelFace, 0.5))};
}

// Paints each run of rows as one ivory slab, then lays the black keys and the lines between white
// keys over it. No rows give no shapes. With left 6 and right 48, the black keys end at x 31.2.
Shapes keyboard(double left, double right, const std::vector<KeyRow>& rows) {
    const double blackEnd = left + (right - left) * 0.6;
    Shapes shapes;
    // The key bed behind each run of adjacent rows shows between the keys.
    for (size_t i = 0; i < rows.size();) {
        // A row extends the run when its bottom edge meets the top of the row before, so rows must
        // come bottom-up. On the Scale panel, tops 183 down to 135 form one run; the next row ends
        // at 111 + 12 = 123, not 135, and starts another.
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].top + rows[j + 1].height == rows[j].top) ++j;
        const double top = rows[j].top, bottom = rows[i].top + rows[i].height;
        shapes.push_back(
            shape::fill({left - 2, top - 1, right - left + 3, bottom - top + 2}, keyGap.mix(panelEdge, 0.6)));
        shapes.push_back(shape::horizontalGradient({left, top, right - left, bottom - top - 1}, ivoryLeft, ivoryRight));
        shapes.push_back(shape::fill({right - 1, top, 1, bottom - top - 1}, ivoryLeft));
        i = j + 1;
    }
    for (const KeyRow& row : rows) {
        const bool black = row.pitchClass == 1 || row.pitchClass == 3 || row.pitchClass == 6 || row.pitchClass == 8 ||
                           row.pitchClass == 10;
        // A white key needs no body of its own, as the slab already shows it; only C gets a dot to
        // mark it.
        if (!black) {
            if (row.pitchClass == 0)
                shapes.push_back(shape::disc({right - 6, row.top + row.height / 2.0}, 2.2, blueBright, blueDeep));
            continue;
        }
        // Where no black key lies, the neighbouring white keys meet halfway.
        const double middle = row.top + row.height / 2 - 1;
        // For a black key with top 171 and height 12, the line between its white neighbours lies
        // at y 176, from the key's end to the right edge.
        shapes.push_back(shape::fill({blackEnd, middle, right - blackEnd, 1}, keyGap));
        // The gap colour covers rows 172 to 182 and the key itself only 172 to 180, which leaves a
        // dark seam below it and one at its right end.
        shapes.push_back(shape::fill({left, double(row.top + 1), blackEnd - left + 1, double(row.height - 1)}, keyGap));
        shapes.push_back(shape::horizontalGradient({left, double(row.top + 1), blackEnd - left, double(row.height - 3)},
                                                   ebonyLeft, ebonyRight));
        shapes.push_back(shape::fill({left + 2, double(row.top + 2), blackEnd - left - 4, 1}, ebonyRight.lighter(28)));
    }
    return shapes;
}

// The trace is inset evenly, so its zero line coincides with the grey axis drawn beneath it. Only
// the sine gets round joins; the other waves keep their sharp corners.
Shapes waveSymbol(Wave wave, Box chip) {
    const Box trace{chip.x + 5, chip.y + 2.5, chip.w - 10, chip.h - 5};
    return {
        shape::roundBox(chip, 2, well, well.mix(panelFace, 0.5)),
        shape::bevel(chip, wellShadow, panelLight),
        shape::polyline({{chip.x + 2, chip.y + chip.h / 2}, {chip.right() - 2, chip.y + chip.h / 2}},
                        tick.mix(well, 0.4), 1, false),
        shape::polyline(waveCycle(wave, trace), blue, 1.4, wave == Wave::sine),
    };
}

// Any character other than 'L' draws an R. Its outline is a single stroke: after the bowl returns
// to the stem at 0.52 it runs back to the middle, and the leg starts from there.
Shapes letter(char which, Box b) {
    auto at = [&](double u, double v) { return Point{b.x + u * b.w, b.y + v * b.h}; };
    const std::vector<Point> strokes =
        which == 'L' ? std::vector<Point>{at(0, 0), at(0, 1), at(1, 1)}
                     : std::vector<Point>{at(0, 1),      at(0, 0),    at(0.7, 0),    at(1, 0.15), at(1, 0.38),
                                          at(0.7, 0.52), at(0, 0.52), at(0.5, 0.52), at(1, 1)};
    return {shape::polyline(strokes, blue.mix(panelFace, 0.35), 1.3, true)};
}

Shapes sliderTrack(int width, int height) {
    const double w = width;
    const double handle = height;  // the round handle is as wide as the track is high
    Shapes shapes = face(width, height) + groove(sliderGroove(width));
    // Marks under the handle's centre at 0, a half and 1.
    for (double x : {handle / 2 - 1, w / 2 - 1, w - handle / 2 - 1}) shapes.push_back(shape::fill({x, 9, 2, 2}, tick));
    return shapes;
}

// With a height of 8, the low member shows the groove in rows 6 and 7 and the high member in rows
// 0 and 1; the picture's border cuts off the other half.
Shapes pairTrack(int width, int height, PairMember member) {
    return face(width, height) + groove(pairGroove(width, member));
}

Shapes knob(int width, int height) {
    const double w = width, h = height;
    return face(width, height) + groove(sliderGroove(width)) +
           Shapes{
               shape::roundBox({0.5, 0.5, w - 1, h - 1}, 2.5, steelEdge, steelEdge),
               shape::roundBox({1.5, 1.5, w - 3, h - 3}, 1.8, steelLight, steelDark),
               shape::fill({w / 2 - 1, 3, 2, h - 6}, blueDeep),
           };
}

// The low handle points down and the high one up, so both tips touch the line between the stacked
// pictures, where the groove runs.
Shapes pairHandle(int width, int height, PairMember member) {
    const double w = width, h = height;
    const std::vector<Point> triangle = member == PairMember::low ? std::vector<Point>{{0, 0}, {w, 0}, {w / 2, h}}
                                                                  : std::vector<Point>{{w / 2, 0}, {w, h}, {0, h}};
    return face(width, height) + groove(pairGroove(width, member)) +
           Shapes{shape::polygon(triangle, steelLight, steelDark)};
}

Shapes diamond(int width, int height) {
    const double w = width, h = height;
    return face(width, height) + groove(sliderGroove(width)) +
           Shapes{shape::polygon({{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}}, blueBright, blueDeep)};
}

// The light picks the cap's colours, while playing changes nothing but the rim. An unlit button
// also gets a small dark bar in its middle.
Shapes button(int width, int height, Light light, bool playing) {
    const double w = width, h = height;
    const Colour top = light == Light::blue ? blueBright : light == Light::orange ? orangeBright : capTop;
    const Colour bottom = light == Light::blue ? blueDeep : light == Light::orange ? orangeDeep : capBottom;
    Shapes shapes{
        shape::fill({0, 0, w, h}, playing ? playRim : wellShadow),
        shape::roundBox({1, 1, w - 2, h - 2}, 1.5, top, bottom),
        shape::fill({2.5, 1.5, w - 5, 1}, top.lighter(light == Light::off ? 22 : 40)),
    };
    if (light == Light::off)
        shapes.push_back(shape::fill({w / 2 - 2, h / 2 - 1, 4, 2}, wellShadow.mix(blueDeep, 0.25)));
    return shapes;
}

// The gradient stops one pixel short at the right and the bottom, so neighbouring keys are kept
// apart by a dark line.
Shapes semitoneKey(int width, int height, bool on) {
    const double w = width, h = height;
    return {
        shape::fill({0, 0, w, h}, wellShadow),
        shape::verticalGradient({0, 0, w - 1, h - 1}, on ? blueBright : capTop, on ? blueDeep : capBottom),
    };
}

Shapes field(int width, int height) {
    const Box all{0, 0, double(width), double(height)};
    return {shape::fill(all, well), shape::bevel(all, wellShadow, wellLight)};
}

}  // namespace motif
