// The vocabulary the pictures are written in: each shape is one drawing step on
// a cairo context, in the picture's own pixel coordinates (the top-left pixel
// covers 0..1). A picture is a list of shapes drawn in order.
#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

#include "Colour.h"

using Shape = std::function<void(cairo_t*)>;
using Shapes = std::vector<Shape>;

Shapes operator+(Shapes a, const Shapes& b);

struct Box {
    double x = 0, y = 0, w = 0, h = 0;

    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Box grown(double d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
};

struct Point {
    double x = 0, y = 0;
};

namespace shape {

Shape fill(Box box, Colour colour);
Shape verticalGradient(Box box, Colour top, Colour bottom);
Shape horizontalGradient(Box box, Colour left, Colour right);
// A rounded box filled with a vertical gradient.
Shape roundBox(Box box, double radius, Colour top, Colour bottom);
// One-pixel lines just inside the box: top and left in one colour, bottom and right
// in the other (light above for a raised face, shadow above for a recess).
Shape bevel(Box box, Colour topLeft, Colour bottomRight);
// A closed polygon filled with a vertical gradient over its bounds.
Shape polygon(std::vector<Point> points, Colour top, Colour bottom);
// An open line through the points, with rounded or sharp corners.
Shape polyline(std::vector<Point> points, Colour colour, double width, bool rounded);
// A disc lit from its upper left.
Shape disc(Point centre, double radius, Colour light, Colour dark);
// A soft halo of the colour around a point, fading out at the radius.
Shape glow(Point centre, double radius, Colour colour, double alpha);
// Darkens towards the corners of the box.
Shape vignette(Box box, double strength);
// Adds a brushed-metal grain: horizontal streaks of the given length plus fine
// speckle, both within +-amplitude levels, the same on every build (seeded).
Shape grain(Box box, int amplitude, int streak, unsigned seed);

}  // namespace shape
