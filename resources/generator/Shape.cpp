/*
 * Turns geometry and colours into closures that paint on a cairo context when they are called.
 * They capture their arguments by value, so a list can be kept and drawn after the code that built
 * it has returned. The vector shapes add their path to the current one and use it up by filling or
 * stroking, so they need an empty path at the start and leave an empty one behind. Grain is the
 * exception: it bypasses cairo's drawing and edits the pixels already in the surface.
 */
#include "Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, Colour c, double alpha = 1.0) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Fills the current path with a gradient between two points and clears the path.
void fillWithGradient(cairo_t* cr, double x0, double y0, double x1, double y1, Colour from, Colour to) {
    // The gradient is laid between the two points in picture coordinates, whatever the path's
    // extent. Cairo keeps its own reference to a source pattern, so ours can be released at once.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStop(pattern, 0.0, from);
    addStop(pattern, 1.0, to);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// The radius is cut to half the shorter side, since larger arcs would cross each other. Angles run
// clockwise here because y points down: -M_PI / 2 is the top. Cairo joins the end of each arc to
// the start of the next with the straight sides.
void roundedPath(cairo_t* cr, Box b, double r) {
    r = std::min({r, b.w / 2, b.h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.right() - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.right() - r, b.bottom() - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.bottom() - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Deterministic noise in [-1, 1).
class Noise {
public:
    // The arithmetic wraps at 32 bits by design, and equal seeds give equal sequences.
    explicit Noise(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        // Reads the state as a signed number: -2^31 becomes -1, and the largest value stays just
        // below 1.
        return double(int32_t(state_)) / 2147483648.0;
    }

private:
    uint32_t state_;
};

int clampLevel(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// The left list is taken by value and extended, so its shapes are drawn first and those of the
// right list on top.
Shapes operator+(Shapes a, const Shapes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace shape {

Shape fill(Box box, Colour colour) {
    return [=](cairo_t* cr) {
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        setColour(cr, colour);
        cairo_fill(cr);
    };
}

Shape verticalGradient(Box box, Colour top, Colour bottom) {
    return [=](cairo_t* cr) {
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        fillWithGradient(cr, 0, box.y, 0, box.bottom(), top, bottom);
    };
}

Shape horizontalGradient(Box box, Colour left, Colour right) {
    return [=](cairo_t* cr) {
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        fillWithGradient(cr, box.x, 0, box.right(), 0, left, right);
    };
}

Shape roundBox(Box box, double radius, Colour top, Colour bottom) {
    return [=](cairo_t* cr) {
        roundedPath(cr, box, radius);
        fillWithGradient(cr, 0, box.y, 0, box.bottom(), top, bottom);
    };
}

// The four lines never overlap. The first colour owns the top-right and bottom-left corner pixels,
// the second the bottom-right one.
Shape bevel(Box box, Colour topLeft, Colour bottomRight) {
    return [=](cairo_t* cr) {
        setColour(cr, topLeft);
        cairo_rectangle(cr, box.x, box.y, box.w, 1);
        cairo_rectangle(cr, box.x, box.y + 1, 1, box.h - 1);
        cairo_fill(cr);
        setColour(cr, bottomRight);
        cairo_rectangle(cr, box.x + 1, box.bottom() - 1, box.w - 1, 1);
        cairo_rectangle(cr, box.right() - 1, box.y + 1, 1, box.h - 2);
        cairo_fill(cr);
    };
}

// Needs at least one point, as the search for the bounds starts from the first. The gradient spans
// the lowest to the highest y found.
Shape polygon(std::vector<Point> points, Colour top, Colour bottom) {
    return [=](cairo_t* cr) {
        double y0 = points.front().y, y1 = y0;
        for (const Point& p : points) {
            cairo_line_to(cr, p.x, p.y);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        cairo_close_path(cr);
        fillWithGradient(cr, 0, y0, 0, y1, top, bottom);
    };
}

// The line is centred on the points, so a width of 2 reaches one pixel to either side. With no
// current point, cairo treats the first cairo_line_to as a move.
Shape polyline(std::vector<Point> points, Colour colour, double width, bool rounded) {
    return [=](cairo_t* cr) {
        for (const Point& p : points) cairo_line_to(cr, p.x, p.y);
        setColour(cr, colour);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, rounded ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(cr, rounded ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    };
}

Shape disc(Point centre, double radius, Colour light, Colour dark) {
    return [=](cairo_t* cr) {
        cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
        // The gradient starts a third of the radius up and to the left of the centre, 1.5 pixels
        // each way for a radius of 4.5, which puts the light spot there.
        cairo_pattern_t* pattern =
            cairo_pattern_create_radial(centre.x - radius / 3, centre.y - radius / 3, 0, centre.x, centre.y, radius);
        addStop(pattern, 0.0, light);
        addStop(pattern, 1.0, dark);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    };
}

Shape glow(Point centre, double radius, Colour colour, double alpha) {
    return [=](cairo_t* cr) {
        cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
        cairo_pattern_t* pattern = cairo_pattern_create_radial(centre.x, centre.y, 0, centre.x, centre.y, radius);
        addStop(pattern, 0.0, colour, alpha);
        // Same colour at zero alpha, so the halo has no visible rim where the disc ends.
        addStop(pattern, 1.0, colour, 0.0);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    };
}

Shape vignette(Box box, double strength) {
    return [=](cairo_t* cr) {
        const Point c{box.x + box.w / 2, box.y + box.h / 2};
        // Half the diagonal, so full strength is reached exactly in the corners. For 790 x 501
        // that is about 468, and nothing changes within 45 percent of it, some 210 pixels from the
        // centre.
        const double reach = std::hypot(box.w, box.h) / 2;
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        cairo_pattern_t* pattern = cairo_pattern_create_radial(c.x, c.y, reach * 0.45, c.x, c.y, reach);
        addStop(pattern, 0.0, Colour{}, 0.0);
        addStop(pattern, 1.0, Colour{}, strength);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    };
}

// Works on an image surface with 32-bit pixels and ignores any path, clip or transformation of the
// context. The box is limited to the surface, and one that lies outside changes nothing.
Shape grain(Box box, int amplitude, int streak, unsigned seed) {
    return [=](cairo_t* cr) {
        cairo_surface_t* surface = cairo_get_target(cr);
        // Cairo requires a flush before its pixels are touched directly, and the call to mark them
        // dirty afterwards; otherwise drawing may be lost or stale.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
        const int x1 = std::min(cairo_image_surface_get_width(surface), int(box.right()));
        const int y1 = std::min(cairo_image_surface_get_height(surface), int(box.bottom()));
        Noise noise(seed);
        std::vector<double> row(size_t(std::max(0, x1 - x0)));
        for (int y = y0; y < y1; ++y) {
            // A running mean of white noise along the row draws the streaks.
            double level = noise.next();
            // Each step moves the level by 1/streak of the way to a new random value, so a streak
            // of 40 gives 0.025 and slow changes along the row. At 1 or less the noise is not
            // smoothed.
            const double follow = 1.0 / std::max(1, streak);
            for (double& v : row) {
                level += (noise.next() * 1.7 - level) * follow;
                v = level;
            }
            for (int x = x0; x < x1; ++x) {
                const double speckle = noise.next() * 0.35;
                // With amplitude 7, a streak value of 0.4 and a speckle of 0.1 give (0.26 + 0.1) *
                // 7 = 2.52, rounded to 3 levels. All three channels shift by the same amount,
                // which changes the brightness and not the tint, unless one of them hits 0 or 255.
                const int delta = int(std::lround((row[size_t(x - x0)] * 0.65 + speckle) * amplitude));
                // The stride counts bytes, so the row is found on the byte pointer before the cast
                // to whole pixels.
                auto* pixel = reinterpret_cast<uint32_t*>(data + y * stride) + x;
                const uint32_t p = *pixel;
                const int r = clampLevel(int((p >> 16) & 0xFF) + delta);
                const int g = clampLevel(int((p >> 8) & 0xFF) + delta);
                const int b = clampLevel(int(p & 0xFF) + delta);
                *pixel = (p & 0xFF000000u) | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b);
            }
        }
        cairo_surface_mark_dirty(surface);
    };
}

}  // namespace shape
