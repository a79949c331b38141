// The recurring elements of the pictures, each a short list of shapes: panel
// faces, frames, grooves, handles, buttons, the keyboard and the wave symbols.
#pragma once

#include <vector>

#include "PanelLayout.h"
#include "Shape.h"

namespace motif {

// The faceplate: brushed dark metal, a frame cut for every panel, screws.
Shapes windowBackground(int width, int height, const PanelPlace* panels, int panelCount);
Shapes titleStrip(int width, int height);
// A panel: flat face, a header band for the title, a raised edge.
Shapes panel(int width, int height);
// The bare panel face, behind labels and value displays.
Shapes face(int width, int height);
// A thin engraved rule across a panel between groups of controls.
Shapes rule(double x, double y, double width);

// A vertical piano-roll keyboard, one key per row; rows are given bottom-up per
// block of adjacent notes.
struct KeyRow {
    int pitchClass;  // 0 = C
    int top;
    int height;
};
Shapes keyboard(double left, double right, const std::vector<KeyRow>& rows);

enum class Wave { sine, saw, triangle, square };
// A recessed chip showing one cycle of the wave.
Shapes waveSymbol(Wave wave, Box chip);
// Engraved capital L or R, for the ends of the panorama.
Shapes letter(char which, Box box);

// Slider tracks, with the groove where the handles run.
Shapes sliderTrack(int width, int height);
enum class PairMember { low, high };
Shapes pairTrack(int width, int height, PairMember member);
// Handles carry their track's groove behind them, so they sit seamlessly on it.
Shapes knob(int width, int height);
Shapes pairHandle(int width, int height, PairMember member);
Shapes diamond(int width, int height);

enum class Light { off, blue, orange };
Shapes button(int width, int height, Light light, bool playing);
Shapes semitoneKey(int width, int height, bool on);
// A recessed text field.
Shapes field(int width, int height);

}  // namespace motif
