// Mirror images of a colour tile, as the map's flip bits mean them.
#pragma once

#include <cstdint>

// Left-right: each row's 4 bytes reversed and each byte's nibbles exchanged,
// which reverses the row's 8 pixels (the bytes 12 34 56 78 give 87 65 43 21).
void mirror_left_right(const unsigned char* tile, unsigned char* mirrored);

// Top-bottom: the 8 rows in reverse order, each row unchanged.
void mirror_top_bottom(const unsigned char* tile, unsigned char* mirrored);

// One row mirrored left-right, the row's 4 bytes as a word in memory order:
// reversing the bytes of the word reverses them in memory on any processor.
inline uint32_t mirror_row_left_right(uint32_t row)
{
    const uint32_t reversed = row >> 24 | (row >> 8 & 0xFF00u) | (row << 8 & 0xFF0000u) | row << 24;
    return (reversed & 0x0F0F0F0Fu) << 4 | (reversed >> 4 & 0x0F0F0F0Fu);
}

// What a row and its left-right mirror image have in common: the smaller of
// the two words. Two rows have the same key exactly when one is the other or
// its mirror image.
inline uint32_t row_mirror_key(uint32_t row)
{
    const uint32_t mirrored = mirror_row_left_right(row);
    return row < mirrored ? row : mirrored;
}
