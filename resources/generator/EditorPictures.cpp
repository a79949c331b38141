// The table of the editor's pictures. Sizes are fixed by the editor's layout;
// the shapes place the keyboard and the wave symbols beside the rows of
// sliders that the Scale and Synthesizer panels put there.
#include "Motifs.h"
#include "PanelLayout.h"
#include "Picture.h"

using namespace motif;

namespace {

// Scale panel: one slider row of 12 pixels per pitch class, lowest at the bottom;
// C to E from y 183 upwards, then, after a gap, F to B from y 111 upwards.
std::vector<KeyRow> scaleRows() {
    std::vector<KeyRow> rows;
    for (int m = 0; m < 5; ++m) rows.push_back({m, 183 - 12 * m, 12});
    for (int m = 0; m < 7; ++m) rows.push_back({5 + m, 111 - 12 * m, 12});
    return rows;
}

// Synthesizer panel: the oscillator level pairs (16 pixels each, from y 17) in the
// order of the voice's levels.
Shapes waveSymbols() {
    Shapes shapes;
    const Wave waves[] = {Wave::sine, Wave::saw, Wave::triangle, Wave::square};
    for (int p = 0; p < 4; ++p) shapes = shapes + waveSymbol(waves[p], {6, 18.0 + 16 * p, 34, 13});
    return shapes;
}

Shapes samplerRows() {
    Shapes shapes;
    for (int k = 1; k < 4; ++k) shapes = shapes + rule(4, 19 + 48 * k - 4, 210);
    return shapes;
}

}  // namespace

std::vector<Picture> editorPictures() {
    const PanelPlace* panels = kPanels.data();
    const int panelCount = int(kPanels.size());
    return {
        {108, kWindowWidth, kWindowHeight, 24, "window background",
         windowBackground(kWindowWidth, kWindowHeight, panels, panelCount)},
        {156, 800, 30, 24, "title strip", titleStrip(800, 30)},
        {132, 203, 213, 24, "Scale panel", panel(203, 213) + keyboard(6, 48, scaleRows())},
        {139, 203, 76, 24, "Rhythm panel", panel(203, 76)},
        {142, 203, 137, 24, "Loop panel", panel(203, 137) + rule(4, 79, 195)},
        {133, 218, 160, 24, "Synthesizer panel", panel(218, 160) + waveSymbols()},
        {134, 218, 211, 24, "Sampler panel", panel(218, 211) + samplerRows()},
        {140, 218, 38, 24, "Panorama panel",
         panel(218, 38) + letter('L', {46, 20, 6, 10}) + letter('R', {155, 20, 6, 10})},
        {131, 233, 138, 24, "Filter panel", panel(233, 138)},
        {136, 233, 126, 24, "Chorus panel", panel(233, 126)},
        {154, 233, 104, 24, "Reverb panel", panel(233, 104)},
        {110, 90, 12, 24, "track of single sliders", sliderTrack(90, 12)},
        {111, 12, 12, 24, "handle of single sliders", knob(12, 12)},
        {115, 90, 8, 24, "track of the low member of a range pair", pairTrack(90, 8, PairMember::low)},
        {116, 9, 8, 24, "handle of the low member", pairHandle(9, 8, PairMember::low)},
        {113, 90, 8, 24, "track of the high member of a range pair", pairTrack(90, 8, PairMember::high)},
        {114, 9, 8, 24, "handle of the high member", pairHandle(9, 8, PairMember::high)},
        {120, 12, 12, 24, "handle of the filter trigger slider", diamond(12, 12)},
        {150, 52, 12, 24, "track of the fine-pitch sliders", sliderTrack(52, 12)},
        {117, 13, 10, 8, "button, off", button(13, 10, Light::off, false)},
        {119, 13, 10, 8, "button, on", button(13, 10, Light::blue, false)},
        {124, 13, 10, 8, "bar button, off, highlighted", button(13, 10, Light::off, true)},
        {125, 13, 10, 8, "bar button, on, highlighted", button(13, 10, Light::blue, true)},
        {159, 13, 10, 24, "orange button: the active look of the title-strip switches",
         button(13, 10, Light::orange, false)},
        {147, 6, 8, 24, "semitone button, off", semitoneKey(6, 8, false)},
        {148, 6, 8, 24, "semitone button, on", semitoneKey(6, 8, true)},
        {146, 120, 14, 24, "background of a sample name field", field(120, 14)},
        {149, 60, 14, 24, "background of the pitch and volume fields", field(60, 14)},
        {153, 120, 16, 24, "background patch behind labels and value displays", face(120, 16)},
    };
}
