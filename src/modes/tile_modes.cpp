/*
 * Keeps one constant row of facts for each tile mode and answers from it how a mode is spelt,
 * which option words select it and how its palettes treat colour zero. The option words are first
 * checked singly by is_mode_word and is_mode_bpp; mode_from_words then joins them into a mode and
 * relies on those checks. The palette functions and spell_mode_words reach a row through
 * mode_facts by enum value, so table order and enum order must agree.
 */
#include "modes/tile_modes.h"

#include <cstring>

namespace {

// In the order of enum tile_mode.
const tile_mode_facts MODES[] = {
    {"wsc_packed", 4, "wsc_packed", "wsc_packed", "wsc_packed", 32, COLOR_CONSOLE_TILES, 16, colour_zero_every_palette},
    {"wsc", 4, "wsc", "wsc", "wsc", 32, COLOR_CONSOLE_TILES, 16, colour_zero_every_palette},
    {"wsc", 2, "wsc --bpp 2", "wsc_2bpp", "wsc 2bpp", 16, COLOR_CONSOLE_TILES, 4, colour_zero_every_palette},
    {"ws", 2, "ws", "ws", "ws", 16, MONO_CONSOLE_TILES, 4, colour_zero_upper_palettes},
};
constexpr int32_t MODE_COUNT = sizeof MODES / sizeof MODES[0];
// Catches a missing row, not two rows swapped; tile_mode_ws must stay the last enumerator.
static_assert(MODE_COUNT == tile_mode_ws + 1, "one row for each mode");

// The mode --bpp goes with: the one word that names modes of two depths.
constexpr tile_mode BPP_MODE_WORD = tile_mode_wsc;

bool same(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

} // namespace

const char* const MODE_WORD_CHOICES = "wsc_packed, wsc or ws";
const char* const MODE_BPP_CHOICES = "2 or 4";

const tile_mode_facts& mode_facts(tile_mode mode)
{
    const int32_t row = static_cast<int32_t>(mode);
    // A value outside the table reads row 0 instead of memory past its end.
    return MODES[row >= 0 && row < MODE_COUNT ? row : 0];
}

void spell_mode_words(const mode_text& line, char (&out)[MODE_TEXT_MOST_BYTES])
{
    int32_t length = 0;
    int32_t next_mode = 0;
    for (const char* at = line.text; *at != '\0' && length < MODE_TEXT_MOST_BYTES - 1; ++at) {
        // A "%s" beyond the last of the modes is copied as plain text.
        if (at[0] == '%' && at[1] == 's' && next_mode < MODE_TEXT_MOST_MODES) {
            for (const char* word = mode_facts(line.modes[next_mode++]).word;
                 *word != '\0' && length < MODE_TEXT_MOST_BYTES - 1; ++word) {
                out[length++] = *word;
            }
            // Steps onto the 's'; the loop's own step then passes it.
            ++at;
        } else {
            out[length++] = *at;
        }
    }
    out[length] = '\0';
}

bool is_mode_word(const char* text)
{
    for (const tile_mode_facts& row : MODES) {
        if (same(text, row.word)) {
            return true;
        }
    }
    return false;
}

bool is_mode_bpp(const char* text)
{
    return same(text, "2") || same(text, "4");
}

bool mode_from_words(const char* word, const char* bpp, tile_mode* mode)
{
    *mode = tile_mode_wsc_packed;
    const bool takes_bpp = word != nullptr && same(word, MODES[BPP_MODE_WORD].word);
    if (bpp != nullptr && !takes_bpp) {
        return false;
    }
    // "wsc" alone thus finds its 4-bit row, and with "2" the 2-bit one.
    const int32_t bits = bpp != nullptr ? bpp[0] - '0' : 4;
    for (int32_t n = 0; n < MODE_COUNT && word != nullptr; ++n) {
        if (same(word, MODES[n].word) && (!takes_bpp || MODES[n].bits_per_pixel == bits)) {
            *mode = static_cast<tile_mode>(n);
            return true;
        }
    }
    return true;
}

bool palette_keeps_colour_zero(tile_mode mode, int32_t palette)
{
    // Bit 2 picks the upper palettes: 5 (0101) has it, 9 (1001) has not.
    return mode_facts(mode).colour_zero == colour_zero_every_palette || (palette & 4) != 0;
}

int32_t mode_palette_capacity(tile_mode mode, bool transparent)
{
    const tile_mode_facts& facts = mode_facts(mode);
    const bool keeps_zero = facts.colour_zero == colour_zero_every_palette || transparent;
    return facts.palette_colours - (keeps_zero ? 1 : 0);
}
