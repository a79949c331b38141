// An opaque colour in 8-bit channels, and the mixes the pictures are shaded with.
#pragma once

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;

    // t = 0 gives this colour, t = 1 the other one.
    Colour mix(Colour other, double t) const {
        return {r + int((other.r - r) * t + 0.5), g + int((other.g - g) * t + 0.5), b + int((other.b - b) * t + 0.5)};
    }
    Colour lighter(int amount) const { return {clamp(r + amount), clamp(g + amount), clamp(b + amount)}; }

private:
    static int clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
};
