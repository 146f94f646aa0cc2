/*
 * Arrivals live in per-position slots; the key tables, keep ranks and worst slot are an index
 * derived from them, held in a ring that covers PARSE_WINDOW positions. After parse_beam_start,
 * parse_beam_advance must be called for each position in turn, since each call rebuilds the index
 * for just the one position entering the window. An offer inside the window goes through that
 * index, while one further ahead scans the slots and leaves the index alone. Both routes apply the
 * same tie rules, so the slots they fill can be indexed later.
 */
#include "compress/parse_beam.h"

#include <cstring>

namespace {

size_t table_home(uint32_t key, size_t mask)
{
    // The shift binds before the mask: the product's top eight bits give 0 to 255, enough to reach
    // every entry of a table of at most 256.
    return (key * 2654435761u) >> 24 & mask;
}

uint8_t* table_of(parse_beam& beam, size_t position)
{
    // Positions PARSE_WINDOW apart share a table: 5 and 1029 both use the one at index 5.
    return beam.tables + (position & (PARSE_WINDOW - 1)) * beam.table_size;
}

uint32_t* keys_of(parse_beam& beam, size_t position)
{
    return beam.table_keys + (position & (PARSE_WINDOW - 1)) * beam.table_size;
}

int32_t* ranks_of(parse_beam& beam, size_t position)
{
    return beam.ranks + (position & (PARSE_WINDOW - 1)) * PARSE_ARRIVALS;
}

bool in_window(const parse_beam& beam, size_t position)
{
    // Only the far end is tested. A position behind window_start would pass too, though its table
    // may already serve a later one.
    return position < beam.window_start + PARSE_WINDOW;
}

// The first slot of the highest keep rank (a windowed position's).
void find_worst(parse_beam& beam, size_t position)
{
    const int32_t* ranks = ranks_of(beam, position);
    const int used = beam.count[position];
    int32_t highest = ranks[0];
    for (int slot = 1; slot < used; ++slot) {
        highest = ranks[slot] > highest ? ranks[slot] : highest;
    }
    // Ties go to the lowest slot: ranks 7, 9, 9 give slot 1.
    int worst = 0;
    while (ranks[worst] != highest) {
        ++worst;
    }
    beam.worst[position] = static_cast<uint8_t>(worst);
}

// The table entry holding this key's slot, or the empty entry where it goes.
size_t table_find(const uint8_t* table, const uint32_t* keys, size_t mask, uint32_t key)
{
    size_t entry = table_home(key, mask);
    // The loop ends because a table has at least twice as many entries as slots, so an empty one
    // always turns up.
    while (table[entry] != 0 && keys[entry] != key) {
        entry = (entry + 1) & mask;
    }
    return entry;
}

void table_put(uint8_t* table, uint32_t* keys, size_t entry, int slot, uint32_t key)
{
    // Stored as slot + 1 because 0 marks an empty entry.
    table[entry] = static_cast<uint8_t>(slot + 1);
    keys[entry] = key;
}

// Empties an entry, moving later entries of its probe run back into the gap
// so that every key stays reachable from its home.
void table_remove(uint8_t* table, uint32_t* keys, size_t mask, size_t entry)
{
    size_t gap = entry;
    size_t next = (gap + 1) & mask;
    while (table[next] != 0) {
        const size_t home = table_home(keys[next], mask);
        // The entry may fill the gap when its home is not after the gap on
        // the way round to it.
        const bool movable = ((next - home) & mask) >= ((next - gap) & mask);
        // With mask 7, gap 2 and next 4, a key with home 1 moves (3 >= 2), but one with home 3
        // stays (1 < 2): at 2 it would lie before its home, where no probe starts.
        if (movable) {
            table[gap] = table[next];
            keys[gap] = keys[next];
            gap = next;
        }
        next = (next + 1) & mask;
    }
    // The key may stay behind, as table_find tests the slot byte first.
    table[gap] = 0;
}

void fill_table(parse_beam& beam, size_t position)
{
    uint8_t* table = table_of(beam, position);
    uint32_t* keys = keys_of(beam, position);
    // Clears what the position PARSE_WINDOW earlier left in this table.
    std::memset(table, 0, beam.table_size);
    int32_t* ranks = ranks_of(beam, position);
    const parse_arrival* slots = beam.arrivals + position * static_cast<size_t>(beam.stride);
    for (int slot = 0; slot < beam.count[position]; ++slot) {
        const uint32_t key = arrival_key(slots[slot]);
        table_put(table, keys, table_find(table, keys, beam.table_size - 1, key), slot, key);
        ranks[slot] = arrival_keep_rank(slots[slot]);
    }
    // The worst slot is read only once a position is full, so a partly filled one needs none yet.
    if (beam.count[position] == beam.beam) {
        find_worst(beam, position);
    }
}

// Beyond the window: the slots scanned for the key and the worst.
void offer_scanned(parse_beam& beam, size_t position, const parse_arrival& candidate)
{
    parse_arrival* slots = beam.arrivals + position * static_cast<size_t>(beam.stride);
    const uint32_t key = arrival_key(candidate);
    const int used = beam.count[position];
    int worst = 0;
    for (int slot = 0; slot < used; ++slot) {
        if (arrival_key(slots[slot]) == key) {
            if (arrival_rank(candidate) < arrival_rank(slots[slot])) {
                slots[slot] = candidate;
            }
            return;
        }
        // The strict comparison keeps the first of equal ranks, as find_worst does.
        if (arrival_keep_rank(slots[slot]) > arrival_keep_rank(slots[worst])) {
            worst = slot;
        }
    }
    if (used < beam.beam) {
        slots[used] = candidate;
        beam.count[position] = static_cast<uint8_t>(used + 1);
    } else if (arrival_keep_rank(candidate) < arrival_keep_rank(slots[worst])) {
        slots[worst] = candidate;
    }
}

} // namespace

void parse_beam_start(parse_beam& beam)
{
    std::memset(beam.count, 0, beam.size + 1);
    // A table twice the beam's stride, at least: probes stay short.
    beam.table_size = 4;
    // A stride of 5 needs 10 entries and gets 16.
    while (beam.table_size < 2 * static_cast<size_t>(beam.stride)) {
        beam.table_size <<= 1;
    }
    std::memset(beam.tables, 0, PARSE_WINDOW * beam.table_size);
    beam.window_start = 0;
}

void parse_beam_advance(parse_beam& beam, size_t position)
{
    beam.window_start = position;
    // The table the position before used now serves the window's new end.
    const size_t entering = position + PARSE_WINDOW - 1;
    // At position 1 the entering position is 1024, which takes over the table of position 0.
    // Position 0 needs no fill, because the start left the whole first window empty.
    if (position > 0 && entering <= beam.size) {
        fill_table(beam, entering);
    }
}

int32_t parse_beam_threshold(const parse_beam& beam, size_t position)
{
    // INT32_MAX beyond the window even when the position is full, since its worst slot and ranks
    // are not kept up there.
    if (!in_window(beam, position) || beam.count[position] < beam.beam) {
        return INT32_MAX;
    }
    return beam.ranks[(position & (PARSE_WINDOW - 1)) * PARSE_ARRIVALS + beam.worst[position]];
}

void parse_beam_offer(parse_beam& beam, size_t position, const parse_arrival& candidate)
{
    if (!in_window(beam, position)) {
        offer_scanned(beam, position, candidate);
        return;
    }
    parse_arrival* slots = beam.arrivals + position * static_cast<size_t>(beam.stride);
    uint8_t* table = table_of(beam, position);
    uint32_t* keys = keys_of(beam, position);
    int32_t* ranks = ranks_of(beam, position);
    const int used = beam.count[position];
    const int32_t rank = arrival_keep_rank(candidate);
    const size_t mask = beam.table_size - 1;
    const uint32_t key = arrival_key(candidate);
    const size_t entry = table_find(table, keys, mask, key);
    if (table[entry] != 0) {
        const int slot = table[entry] - 1;
        // Within one key the repeat margin is ignored; it counts only in choosing which slot to
        // drop.
        if (arrival_rank(candidate) < arrival_rank(slots[slot])) {
            slots[slot] = candidate;
            ranks[slot] = rank;
            if (used == beam.beam) {
                const int worst = beam.worst[position];
                if (slot == worst) {
                    find_worst(beam, position);
                } else if (rank > ranks[worst] || (rank == ranks[worst] && slot < worst)) {
                    beam.worst[position] = static_cast<uint8_t>(slot);
                }
            }
        }
        return;
    }
    if (used < beam.beam) {
        slots[used] = candidate;
        ranks[used] = rank;
        table_put(table, keys, entry, used, key);
        beam.count[position] = static_cast<uint8_t>(used + 1);
        if (used + 1 == beam.beam) {
            find_worst(beam, position);
        }
        return;
    }
    const int worst = beam.worst[position];
    // On a tie the arrival already kept stays.
    if (rank >= ranks[worst]) {
        return;
    }
    // Must come before the slot is overwritten, because the old key is read from it.
    table_remove(table, keys, mask, table_find(table, keys, mask, arrival_key(slots[worst])));
    slots[worst] = candidate;
    ranks[worst] = rank;
    // The key is looked up again because the removal may have shifted entries, leaving the earlier
    // result out of date.
    table_put(table, keys, table_find(table, keys, mask, key), worst, key);
    find_worst(beam, position);
}
