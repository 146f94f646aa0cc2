// Oklab, the perceptual colour space the reduction measures in: sRGB to Oklab
// and back, computed with basic IEEE double operations only (no pow, no cbrt
// of the C library), so that every machine gets the same bits.
#pragma once

#include <cstdint>

struct lab {
    double l, a, b;
};

// Oklab of an 8-bit sRGB colour.
lab oklab_of_rgb8(int32_t red, int32_t green, int32_t blue);

// Oklab of linear-light red, green and blue (what oklab_of_rgb8 does after
// linear_of_srgb8: callers that convert many colours keep a table of it).
lab oklab_of_linear(double red, double green, double blue);

// Linear light of an 8-bit sRGB channel value.
double linear_of_srgb8(int32_t value);

// Linear-light red, green and blue of an Oklab colour (may lie outside 0..1).
void linear_of_oklab(const lab* colour, double rgb[3]);

inline double lab_squared(const lab& x, const lab& y)
{
    const double dl = x.l - y.l;
    const double da = x.a - y.a;
    const double db = x.b - y.b;
    return dl * dl + da * da + db * db;
}
