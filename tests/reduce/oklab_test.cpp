// The reduction's own Oklab (Newton roots, no pow or cbrt) against the
// published values and against the plain formula with the C library's roots.
#include "reduce/oklab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sRGB curve, straight near black and a power above it. The switch at 0.04045 falls between 10
// (10 / 255 = 0.0392) and 11 (0.0431).
double plain_linear(int32_t value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST(oklab, matches_published_values)
{
    const lab white = oklab_of_rgb8(255, 255, 255);
    EXPECT_NEAR(white.l, 1.0, 1e-6);
    EXPECT_NEAR(white.a, 0.0, 1e-6);
    EXPECT_NEAR(white.b, 0.0, 1e-6);
    const lab red = oklab_of_rgb8(255, 0, 0);
    EXPECT_NEAR(red.l, 0.627955, 1e-5);
    EXPECT_NEAR(red.a, 0.224863, 1e-5);
    EXPECT_NEAR(red.b, 0.125846, 1e-5);
    // Compared exactly, not nearly: an iterative root of 0 must not leave a small residue or a
    // NaN.
    const lab black = oklab_of_rgb8(0, 0, 0);
    EXPECT_EQ(black.l, 0.0);
    EXPECT_EQ(black.a, 0.0);
    EXPECT_EQ(black.b, 0.0);
}

TEST(oklab, agrees_with_the_plain_formula_and_inverts)
{
    // 255 is a multiple of 15, 17 and 5, so each channel reaches both 0 and 255: 18 * 16 * 52 =
    // 14976 colours. The checks on the Oklab values are fatal, so one fault doesn't print
    // thousands of lines.
    for (int32_t r = 0; r < 256; r += 15) {
        for (int32_t g = 0; g < 256; g += 17) {
            for (int32_t b = 0; b < 256; b += 5) {
                EXPECT_NEAR(linear_of_srgb8(b), plain_linear(b), 1e-15);
                const double lr = plain_linear(r);
                const double lg = plain_linear(g);
                const double lb = plain_linear(b);
                const double l = std::cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
                const double m = std::cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
                const double s = std::cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
                const lab ours = oklab_of_rgb8(r, g, b);
                ASSERT_NEAR(ours.l, 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1e-12);
                ASSERT_NEAR(ours.a, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s, 1e-12);
                ASSERT_NEAR(ours.b, 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s, 1e-12);
                double back[3];
                // The way back is compared in linear light. Its tolerance of 1e-6 is far below the
                // smallest step between two 8-bit values there, 1 / 255 / 12.92 or about 0.0003.
                linear_of_oklab(&ours, back);
                ASSERT_NEAR(back[0], lr, 1e-6);
                ASSERT_NEAR(back[1], lg, 1e-6);
                ASSERT_NEAR(back[2], lb, 1e-6);
            }
        }
    }
}

} // namespace
