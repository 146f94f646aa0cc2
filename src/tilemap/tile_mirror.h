// Mirror images of a colour tile, as the map's flip bits mean them.
#pragma once

// Left-right: each row's 4 bytes reversed and each byte's nibbles exchanged,
// which reverses the row's 8 pixels (the bytes 12 34 56 78 give 87 65 43 21).
void mirror_left_right(const unsigned char* tile, unsigned char* mirrored);

// Top-bottom: the 8 rows in reverse order, each row unchanged.
void mirror_top_bottom(const unsigned char* tile, unsigned char* mirrored);
