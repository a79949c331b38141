// One of the editor's pictures: its number, size and colour depth as the editor
// knows them, what it is for, and the shapes it is drawn from.
#pragma once

#include <vector>

#include "Shape.h"

struct Picture {
    int id;
    int width;
    int height;
    int depth;  // bits per pixel of the original; every picture is stored as an RGB PNG
    const char* role;
    Shapes shapes;
};

// The 29 pictures in the order the editor lists them.
std::vector<Picture> editorPictures();
