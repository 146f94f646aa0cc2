// The mono console's shade table: 8 entries, each one of the LCD's 16 levels
// (0 the brightest, 15 the darkest), that the 4-entry mono palettes point
// into. The table holds the levels the pictures use in ascending order from
// entry 0; entries past them repeat the darkest level used (all 0 when none
// is used). More than 8 levels cannot be matched exactly: refused.
#pragma once

#include <cstdint>

constexpr int32_t SHADE_LEVELS = 16;
constexpr int32_t SHADE_TABLE_ENTRIES = 8;

struct shade_table {
    bool fits;                          // at most 8 levels used
    int32_t levels_found;               // levels used
    uint8_t found[SHADE_LEVELS];        // those levels, ascending
    uint8_t level[SHADE_TABLE_ENTRIES]; // entry -> LCD level (fits only)
};

// levels_used: bit L set where LCD level L is used (bits 16 and up ignored).
void choose_shade_table(uint32_t levels_used, shade_table* table);

// The table entry that shows the level exactly (the lowest such), or -1.
int32_t shade_entry_of(const shade_table* table, int32_t level);

// The LCD level of a 12-bit colour (red in bits 8-11): 15 minus its
// brightness (299 R + 587 G + 114 B + 500) / 1000 over the 4-bit channels.
int32_t mono_lcd_level(uint16_t colour);
