#include "reduce/oklab.h"

#include <cmath>
#include <cstring>

namespace {

// x^(1/n) for x >= 0 by Newton's method from above, where it falls
// monotonically: stops when a step no longer lowers the value. It starts at
// the power of two just above the root (frexp and ldexp are exact).
double nth_root(double x, int32_t n)
{
    if (x <= 0.0) {
        return 0.0;
    }
    int exponent = 0;
    std::frexp(x, &exponent); // x = m * 2^exponent, 0.5 <= m < 1
    const int32_t up = exponent >= 0 ? (exponent + n - 1) / n : -((-exponent) / n);
    double y = std::ldexp(1.0, up);
    for (int32_t step = 0; step < 200; ++step) {
        double power = 1.0;
        for (int32_t k = 0; k < n - 1; ++k) {
            power *= y;
        }
        const double next = ((n - 1) * y + x / power) / n;
        if (!(next < y)) {
            break;
        }
        y = next;
    }
    return y;
}

// The cube root: a first guess from the bits of x (a third of its exponent
// and mantissa, within a few percent), then a fixed number of Newton steps,
// each squaring the relative error: six reach the last bit.
double cube_root(double x)
{
    if (x <= 0.0) {
        return 0.0;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + (uint64_t{682} << 52);
    double y = 0.0;
    std::memcpy(&y, &bits, sizeof y);
    for (int32_t step = 0; step < 6; ++step) {
        y = (2.0 * y + x / (y * y)) / 3.0;
    }
    return y;
}

} // namespace

double linear_of_srgb8(int32_t value)
{
    const double c = value / 255.0;
    if (c <= 0.04045) {
        return c / 12.92;
    }
    const double base = (c + 0.055) / 1.055;
    // base^2.4 = base^2 * (base^2)^(1/5)
    const double square = base * base;
    return square * nth_root(square, 5);
}

lab oklab_of_rgb8(int32_t red, int32_t green, int32_t blue)
{
    return oklab_of_linear(linear_of_srgb8(red), linear_of_srgb8(green), linear_of_srgb8(blue));
}

lab oklab_of_linear(double r, double g, double b)
{
    // Oklab's published matrices: linear sRGB to LMS, then the cube roots to Lab.
    const double l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    const double m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    const double s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    const double l3 = cube_root(l);
    const double m3 = cube_root(m);
    const double s3 = cube_root(s);
    lab out;
    out.l = 0.2104542553 * l3 + 0.7936177850 * m3 - 0.0040720468 * s3;
    out.a = 1.9779984951 * l3 - 2.4285922050 * m3 + 0.4505937099 * s3;
    out.b = 0.0259040371 * l3 + 0.7827717662 * m3 - 0.8086757660 * s3;
    return out;
}

void linear_of_oklab(const lab* colour, double rgb[3])
{
    const double l3 = colour->l + 0.3963377774 * colour->a + 0.2158037573 * colour->b;
    const double m3 = colour->l - 0.1055613458 * colour->a - 0.0638541728 * colour->b;
    const double s3 = colour->l - 0.0894841775 * colour->a - 1.2914855480 * colour->b;
    const double l = l3 * l3 * l3;
    const double m = m3 * m3 * m3;
    const double s = s3 * s3 * s3;
    rgb[0] = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    rgb[1] = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    rgb[2] = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
}
