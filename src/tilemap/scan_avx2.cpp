// The AVX2 scan: 8 slots a step, a whole tile in one register. This file
// alone is compiled for AVX2 (see CMakeLists.txt), and its code runs only
// where the processor reports AVX2 (probe_scan_available).
#include "tilemap/tile_scans.h"

#if defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))

#include "tilemap/tile_search.h"

#include <immintrin.h>

namespace {

struct avx2_scan {
    struct images {
        __m256i image[4];
        __m256i keys;          // the mirror key of each row
        __m256i opposite_keys; // of each row's opposite: rows 7 to 0
    };
    struct probes {
        __m256i key[2];
    };
    static constexpr int32_t span = 64;

    static void build_images(const unsigned char* tile, images* im)
    {
        // Two 16-byte loads, as the tile was most often just stored: one
        // 32-byte load of two 16-byte stores would wait for both to finish.
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16));
        const __m256i unchanged = _mm256_inserti128_si256(_mm256_castsi128_si256(top), bottom, 1);
        // Each row's 4 bytes reversed, then each byte's nibbles exchanged.
        const __m256i reverse_bytes = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
                                                       3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        const __m256i reversed = _mm256_shuffle_epi8(unchanged, reverse_bytes);
        const __m256i low_nibbles = _mm256_set1_epi8(0x0F);
        const __m256i left_right = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(reversed, low_nibbles), 4),
                                                   _mm256_and_si256(_mm256_srli_epi16(reversed, 4), low_nibbles));
        const __m256i reverse_rows = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
        im->image[0] = unchanged;
        im->image[1] = left_right;
        im->image[2] = _mm256_permutevar8x32_epi32(unchanged, reverse_rows);
        im->image[3] = _mm256_permutevar8x32_epi32(left_right, reverse_rows);
        im->keys = _mm256_min_epu32(unchanged, left_right);
        im->opposite_keys = _mm256_permutevar8x32_epi32(im->keys, reverse_rows);
    }

    static probes probe_row(const images* im, int row)
    {
        const __m256i lane = _mm256_set1_epi32(row);
        return probes{
            {_mm256_permutevar8x32_epi32(im->keys, lane), _mm256_permutevar8x32_epi32(im->opposite_keys, lane)}};
    }

    // The lanes of the 8 slots at `keys` that equal one of the probes.
    static unsigned lanes_equal(const uint32_t* keys, const probes* p)
    {
        const __m256i key = _mm256_load_si256(reinterpret_cast<const __m256i*>(keys));
        const __m256i equal = _mm256_or_si256(_mm256_cmpeq_epi32(key, p->key[0]), _mm256_cmpeq_epi32(key, p->key[1]));
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(equal)));
    }

    static uint64_t turn_lanes(const uint32_t* keys, const probes* p)
    {
        uint64_t lanes = 0;
        for (int step = 0; step < span / 8; ++step) {
            lanes |= uint64_t{lanes_equal(keys + 8 * step, p)} << (8 * step);
        }
        return lanes;
    }

    static int first_equal_image(const unsigned char* tile, const images* im)
    {
        const __m256i stored = _mm256_load_si256(reinterpret_cast<const __m256i*>(tile));
        unsigned equal = 0;
        for (int k = 0; k < 4; ++k) {
            const __m256i same = _mm256_cmpeq_epi32(stored, im->image[k]);
            equal |= static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(same)) == 0xFF) << k;
        }
        return equal == 0 ? -1 : __builtin_ctz(equal);
    }
};

} // namespace

bool avx2_search_built()
{
    return true;
}

int32_t search_avx2(const tile_store* store, int32_t candidate_slot)
{
    return search_tile_store<avx2_scan>(store, candidate_slot);
}

#else

bool avx2_search_built()
{
    return false;
}

int32_t search_avx2(const tile_store*, int32_t)
{
    return TILE_NO_MATCH;
}

#endif
