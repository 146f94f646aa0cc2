/*
 * Gathers the LCD levels in use into a fixed-size table, finds a level's entry again, and converts
 * a 12-bit colour to a level; choose_shade_table has to fill the structure before shade_entry_of
 * reads it.
 */
#include "palettes/shade_table.h"

void choose_shade_table(uint32_t levels_used, shade_table* table)
{
    table->levels_found = 0;
    for (int32_t level = 0; level < SHADE_LEVELS; ++level) {
        // Clearing as it goes cannot wipe a collected level, because levels_found is at most level
        // here.
        table->found[level] = 0;
        if ((levels_used >> level) & 1u) {
            table->found[table->levels_found++] = static_cast<uint8_t>(level);
        }
    }
    table->fits = table->levels_found <= SHADE_TABLE_ENTRIES;
    for (int32_t entry = 0; entry < SHADE_TABLE_ENTRIES; ++entry) {
        if (!table->fits) {
            table->level[entry] = 0;
        } else if (entry < table->levels_found) {
            table->level[entry] = table->found[entry];
        } else {
            table->level[entry] = table->levels_found > 0 ? table->found[table->levels_found - 1] : 0;
        }
    }
}

int32_t shade_entry_of(const shade_table* table, int32_t level)
{
    if (!table->fits) {
        return -1;
    }
    for (int32_t entry = 0; entry < SHADE_TABLE_ENTRIES; ++entry) {
        if (table->level[entry] == level) {
            return entry;
        }
    }
    return -1;
}

int32_t mono_lcd_level(uint16_t colour)
{
    const int32_t red = (colour >> 8) & 0xF;
    const int32_t green = (colour >> 4) & 0xF;
    const int32_t blue = colour & 0xF;
    // The added 500 rounds to nearest: 0xF00 gives (4485 + 500) / 1000 = 4, hence level 11, and
    // 0xFFF gives 15, hence level 0.
    return 15 - (299 * red + 587 * green + 114 * blue + 500) / 1000;
}
