// Where the editor window puts its panels: each panel's picture is drawn at its
// position, so the window background carries a frame around exactly that area.
#pragma once

#include <array>

struct PanelPlace {
    const char* name;
    int picture;
    int x, y, width, height;
};

constexpr int kWindowWidth = 790;
constexpr int kWindowHeight = 501;

constexpr std::array<PanelPlace, 9> kPanels{{
    {"Scale", 132, 30, 46, 203, 213},
    {"Rhythm", 139, 30, 270, 203, 76},
    {"Loop", 142, 30, 354, 203, 137},
    {"Synthesizer", 133, 274, 46, 218, 160},
    {"Sampler", 134, 274, 225, 218, 211},
    {"Panorama", 140, 274, 452, 218, 38},
    {"Filter", 131, 531, 46, 233, 138},
    {"Chorus", 136, 531, 225, 233, 126},
    {"Reverb", 154, 531, 385, 233, 104},
}};

constexpr PanelPlace kTitleStrip{"title strip", 156, 0, 0, 800, 30};
