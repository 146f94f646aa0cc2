// The SSE2 scan, which every x86-64 processor runs: 4 slots a step. SSE2 has
// no byte shuffle, so a row's bytes are reversed by swapping its 16-bit
// halves, then the bytes within each half.
#include "tilemap/tile_mirror.h"
#include "tilemap/tile_scans.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))

#include "tilemap/tile_search.h"

#include <emmintrin.h>

namespace {

// The steps search_tile_store is instantiated with. Images are numbered by flip: 0 unchanged, 1
// left-right, 2 top-bottom, 3 both. The row keys only pick out slots that may match;
// first_equal_image compares the whole tile.
struct sse2_scan {
    // Each image's rows 0-3 and 4-7.
    struct images {
        __m128i half[4][2];
    };
    struct probes {
        __m128i key[2];
    };
    // Eight steps of 4 slots, filling bits 0-31 of the mask. It divides TILE_SCAN_SPAN, so whole
    // turns fit the key arrays.
    static constexpr int32_t span = 32;

    static __m128i mirror_rows_left_right(__m128i rows)
    {
        // The bytes 12 34 56 78 become 56 78 12 34 here, 78 56 34 12 in the next step and 87 65 43
        // 21 once the nibbles are exchanged.
        const __m128i halves_swapped =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(rows, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i reversed = _mm_or_si128(_mm_slli_epi16(halves_swapped, 8), _mm_srli_epi16(halves_swapped, 8));
        const __m128i low_nibbles = _mm_set1_epi8(0x0F);
        // SSE2 has no 8-bit shifts. Masking before the left shift and after the right one keeps
        // nibbles from spilling into the neighbouring byte.
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(reversed, low_nibbles), 4),
                            _mm_and_si128(_mm_srli_epi16(reversed, 4), low_nibbles));
    }

    static __m128i reverse_rows(__m128i rows) { return _mm_shuffle_epi32(rows, _MM_SHUFFLE(0, 1, 2, 3)); }

    static void build_images(const unsigned char* tile, images* im)
    {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16));
        const __m128i top_mirrored = mirror_rows_left_right(top);
        const __m128i bottom_mirrored = mirror_rows_left_right(bottom);
        im->half[0][0] = top;
        im->half[0][1] = bottom;
        im->half[1][0] = top_mirrored;
        im->half[1][1] = bottom_mirrored;
        // Top-bottom needs both the halves exchanged and the rows reversed within each, giving
        // rows 7-4 and then 3-0.
        im->half[2][0] = reverse_rows(bottom);
        im->half[2][1] = reverse_rows(top);
        im->half[3][0] = reverse_rows(bottom_mirrored);
        im->half[3][1] = reverse_rows(top_mirrored);
    }

    // Two keys cover all four images: a stored tile flipped top-bottom holds the candidate's row 7
    // - row at this place, and the mirror key is the same for a row and its left-right image.
    static probes probe_row(const images* im, int row)
    {
        // The row number is known only at run time, so the rows go through memory to be indexed;
        // the aligned stores need the 16-byte alignment.
        alignas(16) uint32_t rows[TILE_SIDE];
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), im->half[0][0]);
        _mm_store_si128(reinterpret_cast<__m128i*>(rows + 4), im->half[0][1]);
        return probes{{_mm_set1_epi32(static_cast<int>(row_mirror_key(rows[row]))),
                       _mm_set1_epi32(static_cast<int>(row_mirror_key(rows[TILE_SIDE - 1 - row])))}};
    }

    // The lanes of the 4 slots at `keys` that equal one of the probes.
    static unsigned lanes_equal(const uint32_t* keys, const probes* p)
    {
        // An aligned load: keys must lie on a 16-byte boundary, so a turn has to start at a
        // multiple of 4 slots from an aligned array.
        const __m128i key = _mm_load_si128(reinterpret_cast<const __m128i*>(keys));
        const __m128i equal = _mm_or_si128(_mm_cmpeq_epi32(key, p->key[0]), _mm_cmpeq_epi32(key, p->key[1]));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(equal)));
    }

    static uint64_t turn_lanes(const uint32_t* keys, const probes* p)
    {
        uint64_t lanes = 0;
        for (int step = 0; step < span / 4; ++step) {
            // Each step's 4 bits go to their slots' places: lane 2 of step 3 is bit 14, slot 14 of
            // the turn.
            lanes |= uint64_t{lanes_equal(keys + 4 * step, p)} << (4 * step);
        }
        return lanes;
    }

    static int first_equal_image(const unsigned char* tile, const images* im)
    {
        // Unlike the tile given to build_images, this one must be 16-byte aligned.
        const __m128i top = _mm_load_si128(reinterpret_cast<const __m128i*>(tile));
        const __m128i bottom = _mm_load_si128(reinterpret_cast<const __m128i*>(tile + 16));
        unsigned equal = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i same =
                _mm_and_si128(_mm_cmpeq_epi32(top, im->half[k][0]), _mm_cmpeq_epi32(bottom, im->half[k][1]));
            // Each lane is one row of the top half and one of the bottom, so 0xF means all 8 rows
            // agree.
            equal |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)) == 0xF) << k;
        }
        // A symmetric tile can equal several images; the lowest number wins, so an unflipped match
        // comes first. __builtin_ctz is undefined for 0, hence the test.
        return equal == 0 ? -1 : __builtin_ctz(equal);
    }
};

} // namespace

bool sse2_search_built()
{
    return true;
}

int32_t search_sse2(const tile_store* store, int32_t candidate_slot)
{
    return search_tile_store<sse2_scan>(store, candidate_slot);
}

#else

// probe_scan_available passes this answer on, so fastest_probe_scan does not choose SSE2 in such a
// build.
bool sse2_search_built()
{
    return false;
}

int32_t search_sse2(const tile_store*, int32_t)
{
    return TILE_NO_MATCH;
}

#endif
