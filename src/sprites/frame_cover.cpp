// The cover search: the maximal sets of each independent component, a greedy
// cover trimmed of redundant sprites as the first bound, then a depth-first
// search that branches on the uncovered pixel with the fewest sets left,
// rules out each tried set in the branches after it, and prunes by a packing
// bound; then, with the steps left, the covers of that size searched for the
// fewest new tiles.
#include "sprites/frame_cover.h"

#include <algorithm>

namespace {

constexpr int64_t TILE_PHASE_SHARE = 16;

struct search_run {
    cover_memory* memory;
    const sprite_frame* frame;
    const sprite_tile_store* store;
    frame_cover* cover;
    int32_t first; // the component's pixels: component_pixels[first .. last)
    int32_t last;
    int32_t best_count;
    int32_t best_tiles; // new tiles of the best cover (the tile phase)
    bool tile_phase;
    bool aborted;
    int64_t limit;
};

int32_t set_gain(const cover_memory* memory, int32_t s)
{
    const cover_sets& sets = memory->sets;
    const cover_set& set = sets.sets[s];
    int32_t gain = 0;
    for (int32_t y = set.y0; y <= set.y1; ++y) {
        for (int32_t x = set.x0; x <= set.x1; ++x) {
            const int32_t p = sets.pixel_at[y * FRAME_MOST_SIDE + x];
            if (p >= 0 && memory->covered[p] == 0) {
                ++gain;
            }
        }
    }
    return gain;
}

template <typename Visit> void each_set_pixel(const cover_memory* memory, int32_t s, Visit visit)
{
    const cover_sets& sets = memory->sets;
    const cover_set& set = sets.sets[s];
    for (int32_t y = set.y0; y <= set.y1; ++y) {
        for (int32_t x = set.x0; x <= set.x1; ++x) {
            const int32_t p = sets.pixel_at[y * FRAME_MOST_SIDE + x];
            if (p >= 0) {
                visit(p);
            }
        }
    }
}

void choose_set(cover_memory* memory, int32_t s)
{
    each_set_pixel(memory, s, [memory](int32_t p) { ++memory->covered[p]; });
}

void drop_set(cover_memory* memory, int32_t s)
{
    each_set_pixel(memory, s, [memory](int32_t p) { --memory->covered[p]; });
}

// Sets (or clears) the places within 7 in x and in y of a pixel in
// near_packed: 15 bits of each of 15 rows.
void mark_near(cover_memory* memory, const cover_pixel& pixel, bool set)
{
    constexpr uint64_t span = (uint64_t{1} << (2 * WINDOW_REACH + 1)) - 1;
    const int32_t bit = pixel.x - WINDOW_REACH + COVER_PAD;
    const int32_t word = bit / 64;
    const int32_t shift = bit % 64;
    for (int32_t y = pixel.y - WINDOW_REACH; y <= pixel.y + WINDOW_REACH; ++y) {
        uint64_t* row = memory->near_packed[y + COVER_PAD];
        const uint64_t low = span << shift;
        const uint64_t high = shift > 64 - (2 * WINDOW_REACH + 1) ? span >> (64 - shift) : 0;
        row[word] = set ? row[word] | low : row[word] & ~low;
        row[word + 1] = set ? row[word + 1] | high : row[word + 1] & ~high;
    }
}

// Pixels pairwise more than 7 apart in x or y, taken greedily in the order
// of component_pixels (fewest sets first) among the uncovered ones. Each
// pixel is counted as compared with every pixel picked before it; the
// comparisons are made at once through near_packed.
int32_t packing_bound(search_run* run, bool uncovered_only)
{
    cover_memory* memory = run->memory;
    const cover_pixel* pixels = memory->sets.pixels;
    int32_t picked = 0;
    for (int32_t i = run->first; i < run->last; ++i) {
        const int32_t p = memory->component_pixels[i];
        if (uncovered_only && memory->covered[p] != 0) {
            continue;
        }
        const int32_t bit = pixels[p].x + COVER_PAD;
        const bool apart = ((memory->near_packed[pixels[p].y + COVER_PAD][bit / 64] >> (bit % 64)) & 1u) == 0;
        run->cover->steps += 1 + picked;
        if (apart) {
            memory->packed[picked++] = static_cast<int16_t>(p);
            mark_near(memory, pixels[p], true);
        }
    }
    for (int32_t j = 0; j < picked; ++j) {
        mark_near(memory, pixels[memory->packed[j]], false);
    }
    return picked;
}

// Places a set's sprite where its tile is stored already or met earlier in
// the frame, else at the box's top left as a new tile; the new tile is
// entered in the frame's table (its slot recorded in written, for undoing).
placed_sprite place_set(search_run* run, int32_t s, int32_t* written_count)
{
    cover_memory* memory = run->memory;
    frame_cover* cover = run->cover;
    const cover_set& set = memory->sets.sets[s];
    sprite_tile tile;
    // New tiles are kept with their box at the top left, so a tile met
    // before, as it is or mirrored, lies at one of the four corner places:
    // those are tried first, then every other place.
    const int32_t left = set.x1 - WINDOW_REACH, top = set.y1 - WINDOW_REACH;
    const int32_t width = set.x0 - left + 1;
    const int32_t places = width * (set.y0 - top + 1);
    const int32_t corners[4][2] = {{set.x0, set.y0}, {left, set.y0}, {set.x0, top}, {left, top}};
    for (int32_t n = 0; n < 4 + places; ++n) {
        int32_t x, y;
        if (n < 4) {
            x = corners[n][0];
            y = corners[n][1];
        } else {
            x = left + (n - 4) % width;
            y = top + (n - 4) / width;
            if ((x == set.x0 || x == left) && (y == set.y0 || y == top)) {
                continue; // a corner, tried already
            }
        }
        cut_sprite_tile(run->frame, x, y, &tile);
        // A place costs its tile's cut and hash, a step a pixel each.
        cover->steps += 2 * SPRITE_PIXELS;
        const uint32_t hash = sprite_tile_hash(&tile);
        const tile_match stored =
            find_hashed_tile(run->store->slots, SPRITE_STORE_SLOTS, run->store->tiles, &tile, hash);
        if (stored.tile >= 0) {
            return placed_sprite{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(stored.tile),
                                 stored.flip};
        }
        const tile_match met = find_hashed_tile(memory->frame_slots, SPRITE_FRAME_SLOTS, cover->new_tiles, &tile, hash);
        if (met.tile >= 0) {
            return placed_sprite{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 static_cast<int16_t>(run->store->count + met.tile), met.flip};
        }
    }
    cut_sprite_tile(run->frame, set.x0, set.y0, &tile);
    const int32_t index = cover->new_tile_count++;
    cover->new_tiles[index] = tile;
    // Only the slots this tile takes are recorded: they are emptied in the
    // reverse order, which leaves the table as it was.
    for (uint8_t flip = 0; flip < 4; ++flip) {
        sprite_tile flipped;
        flip_sprite_tile(&tile, flip, &flipped);
        const uint32_t hash = sprite_tile_hash(&flipped);
        if (find_hashed_tile(memory->frame_slots, SPRITE_FRAME_SLOTS, cover->new_tiles, &flipped, hash).tile >= 0) {
            continue;
        }
        uint32_t slot = hash & static_cast<uint32_t>(SPRITE_FRAME_SLOTS - 1);
        while (memory->frame_slots[slot].tile >= 0) {
            slot = (slot + 1) & static_cast<uint32_t>(SPRITE_FRAME_SLOTS - 1);
        }
        memory->frame_slots[slot] = tile_slot{hash, static_cast<int16_t>(index), flip};
        memory->written_slots[(*written_count)++] = static_cast<int32_t>(slot);
    }
    return placed_sprite{set.x0, set.y0, static_cast<int16_t>(run->store->count + index), 0};
}

// The new tiles a cover of the component would add, the frame's table left
// as it was.
int32_t count_new_tiles(search_run* run, const int32_t* sets, int32_t count)
{
    cover_memory* memory = run->memory;
    const int32_t tiles_before = run->cover->new_tile_count;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        place_set(run, sets[i], &written);
    }
    const int32_t added = run->cover->new_tile_count - tiles_before;
    while (written > 0) {
        memory->frame_slots[memory->written_slots[--written]] = tile_slot{0, -1, 0};
    }
    run->cover->new_tile_count = tiles_before;
    return added;
}

void search(search_run* run, int32_t depth)
{
    cover_memory* memory = run->memory;
    frame_cover* cover = run->cover;
    if (run->aborted || cover->steps > run->limit) {
        run->aborted = true;
        return;
    }
    // The uncovered pixel with the fewest sets left.
    int32_t branch = -1;
    int32_t fewest = SPRITE_PIXELS + 1;
    for (int32_t i = run->first; i < run->last; ++i) {
        const int32_t p = memory->component_pixels[i];
        if (memory->covered[p] == 0 && memory->available[p] < fewest) {
            fewest = memory->available[p];
            branch = p;
        }
    }
    cover->steps += run->last - run->first;
    if (branch < 0) {
        const int32_t base = memory->best_start[run->first];
        if (!run->tile_phase) {
            if (depth < run->best_count) {
                run->best_count = depth;
                std::copy(memory->chosen, memory->chosen + depth, memory->best + base);
            }
        } else {
            // A smaller cover (where the count's search stopped short) wins
            // whatever its tiles.
            const int32_t tiles = count_new_tiles(run, memory->chosen, depth);
            if (depth < run->best_count || tiles < run->best_tiles) {
                run->best_count = depth;
                run->best_tiles = tiles;
                std::copy(memory->chosen, memory->chosen + depth, memory->best + base);
            }
        }
        return;
    }
    if (fewest == 0) {
        return; // every set of this pixel is ruled out here
    }
    const int32_t bound = packing_bound(run, true);
    if (run->tile_phase ? depth + bound > run->best_count : depth + bound >= run->best_count) {
        return;
    }
    // The pixel's sets left, most new pixels first.
    int32_t candidates[SPRITE_PIXELS];
    int32_t gains[SPRITE_PIXELS];
    int32_t candidate_count = 0;
    for (int32_t m = memory->sets.member_start[branch]; m < memory->sets.member_start[branch + 1]; ++m) {
        const int32_t s = memory->sets.members[m];
        if (memory->banned[s] != 0) {
            continue;
        }
        const int32_t gain = set_gain(memory, s);
        int32_t at = candidate_count++;
        while (at > 0 && gains[at - 1] < gain) {
            candidates[at] = candidates[at - 1];
            gains[at] = gains[at - 1];
            --at;
        }
        candidates[at] = s;
        gains[at] = gain;
    }
    int32_t tried = 0;
    for (; tried < candidate_count; ++tried) {
        const int32_t s = candidates[tried];
        choose_set(memory, s);
        memory->chosen[depth] = s;
        search(run, depth + 1);
        drop_set(memory, s);
        // Covers holding s are all seen: the later branches go without it.
        memory->banned[s] = 1;
        each_set_pixel(memory, s, [memory](int32_t p) { --memory->available[p]; });
        if (run->aborted) {
            ++tried;
            break;
        }
    }
    for (int32_t i = 0; i < tried; ++i) {
        const int32_t s = candidates[i];
        memory->banned[s] = 0;
        each_set_pixel(memory, s, [memory](int32_t p) { ++memory->available[p]; });
    }
}

// A first cover: the uncovered pixel with the fewest sets, covered by its set
// of most new pixels, until none is left; then every sprite whose pixels all
// others show dropped.
int32_t greedy_cover(search_run* run, int32_t* out)
{
    cover_memory* memory = run->memory;
    int32_t count = 0;
    for (;;) {
        int32_t branch = -1;
        int32_t fewest = SPRITE_PIXELS + 1;
        for (int32_t i = run->first; i < run->last; ++i) {
            const int32_t p = memory->component_pixels[i];
            if (memory->covered[p] == 0 && memory->available[p] < fewest) {
                fewest = memory->available[p];
                branch = p;
            }
        }
        run->cover->steps += run->last - run->first;
        if (branch < 0) {
            break;
        }
        int32_t best_set = -1;
        int32_t best_gain = -1;
        for (int32_t m = memory->sets.member_start[branch]; m < memory->sets.member_start[branch + 1]; ++m) {
            const int32_t s = memory->sets.members[m];
            const int32_t gain = set_gain(memory, s);
            if (gain > best_gain) {
                best_gain = gain;
                best_set = s;
            }
        }
        choose_set(memory, best_set);
        out[count++] = best_set;
    }
    for (int32_t i = count - 1; i >= 0; --i) {
        bool redundant = true;
        each_set_pixel(memory, out[i],
                       [memory, &redundant](int32_t p) { redundant = redundant && memory->covered[p] > 1; });
        if (redundant) {
            drop_set(memory, out[i]);
            std::copy(out + i + 1, out + count, out + i);
            --count;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        drop_set(memory, out[i]);
    }
    return count;
}

// Pixels grouped by component, each group with its fewest-set pixels first.
void order_pixels(cover_memory* memory)
{
    cover_sets& sets = memory->sets;
    for (int32_t c = 0; c <= sets.component_count; ++c) {
        memory->component_start[c] = 0;
    }
    for (int32_t p = 0; p < sets.pixel_count; ++p) {
        ++memory->component_start[sets.pixels[p].component + 1];
    }
    for (int32_t c = 0; c < sets.component_count; ++c) {
        memory->component_start[c + 1] += memory->component_start[c];
    }
    for (int32_t p = 0; p < sets.pixel_count; ++p) {
        memory->component_pixels[memory->component_start[sets.pixels[p].component]++] = p;
    }
    for (int32_t c = sets.component_count; c > 0; --c) {
        memory->component_start[c] = memory->component_start[c - 1];
    }
    memory->component_start[0] = 0;
    // Within each component, fewest sets first, raster order on a tie: a
    // counting sort by the set count (0-64), through the chosen list as scratch.
    for (int32_t c = 0; c < sets.component_count; ++c) {
        const int32_t first = memory->component_start[c];
        const int32_t last = memory->component_start[c + 1];
        int32_t starts[SPRITE_PIXELS + 2] = {};
        for (int32_t i = first; i < last; ++i) {
            const int32_t p = memory->component_pixels[i];
            ++starts[sets.member_start[p + 1] - sets.member_start[p] + 1];
        }
        for (int32_t k = 0; k <= SPRITE_PIXELS; ++k) {
            starts[k + 1] += starts[k];
        }
        for (int32_t i = first; i < last; ++i) {
            const int32_t p = memory->component_pixels[i];
            memory->chosen[first + starts[sets.member_start[p + 1] - sets.member_start[p]]++] = p;
        }
        std::copy(memory->chosen + first, memory->chosen + last, memory->component_pixels + first);
    }
    for (int32_t p = 0; p < sets.pixel_count; ++p) {
        memory->covered[p] = 0;
        memory->available[p] = static_cast<uint8_t>(sets.member_start[p + 1] - sets.member_start[p]);
    }
    for (int32_t s = 0; s < sets.set_count; ++s) {
        memory->banned[s] = 0;
    }
    // The rows a bound of this frame marks; each bound clears its marks.
    for (int32_t y = COVER_PAD - WINDOW_REACH; y < COVER_PAD + sets.height + WINDOW_REACH; ++y) {
        for (uint64_t& word : memory->near_packed[y]) {
            word = 0;
        }
    }
}

void refuse(frame_cover* cover, frame_cover_status status, int32_t x, int32_t y, int32_t found)
{
    cover->status = status;
    cover->where_x = x;
    cover->where_y = y;
    cover->found = found;
}

} // namespace

int32_t frame_cover_lower_bound(const sprite_frame* frame, cover_memory* memory)
{
    frame_cover scratch;
    scratch.steps = 0;
    if (!find_opaque_pixels(frame, &memory->sets)) {
        return FRAME_MOST_OPAQUE / SPRITE_PIXELS + 1;
    }
    find_cover_sets(&memory->sets);
    order_pixels(memory);
    int32_t bound = 0;
    for (int32_t c = 0; c < memory->sets.component_count; ++c) {
        search_run run{memory, frame, nullptr, &scratch, memory->component_start[c], memory->component_start[c + 1], 0,
                       0,      false, false,   0};
        bound += packing_bound(&run, false);
    }
    return bound;
}

void cover_frame(const sprite_frame* frame, const sprite_tile_store* store, int64_t effort, cover_memory* memory,
                 frame_cover* cover)
{
    cover->status = FRAME_COVER_DONE;
    cover->sprite_count = 0;
    cover->lower_bound = 0;
    cover->proven = true;
    cover->new_tile_count = 0;
    cover->where_x = 0;
    cover->where_y = 0;
    cover->found = 0;
    cover->steps = 0;
    clear_tile_slots(memory->frame_slots, SPRITE_FRAME_SLOTS);
    cover_sets& sets = memory->sets;
    if (!find_opaque_pixels(frame, &sets)) {
        // More opaque pixels than 128 sprites show.
        cover->lower_bound = FRAME_MOST_SPRITES + 1;
        cover->sprite_count = FRAME_MOST_SPRITES + 1;
        refuse(cover, FRAME_COVER_TOO_MANY_SPRITES, 0, 0, FRAME_MOST_SPRITES + 1);
        return;
    }
    find_cover_sets(&sets);
    order_pixels(memory);
    // The count: a greedy cover and the bound of each component, then the
    // search where they differ.
    int32_t total = 0;
    for (int32_t c = 0; c < sets.component_count; ++c) {
        search_run run{memory, frame, store, cover, memory->component_start[c], memory->component_start[c + 1], 0,
                       0,      false, false, effort};
        memory->best_start[run.first] = total;
        const int32_t bound = packing_bound(&run, false);
        cover->lower_bound += bound;
        run.best_count = greedy_cover(&run, memory->best + total);
        if (run.best_count > bound) {
            search(&run, 0);
            if (run.aborted) {
                cover->proven = false;
            } else {
                // The search saw every cover: its count is the bound.
                cover->lower_bound += run.best_count - bound;
            }
        }
        total += run.best_count;
        memory->best_start[run.last] = total;
    }
    if (cover->lower_bound > FRAME_MOST_SPRITES || total > FRAME_MOST_SPRITES) {
        cover->sprite_count = total;
        refuse(cover, FRAME_COVER_TOO_MANY_SPRITES, 0, 0, total);
        return;
    }
    // The tiles: each component's covers of its fewest size searched for the
    // fewest new tiles with the steps left, then placed.
    for (int32_t c = 0; c < sets.component_count; ++c) {
        search_run run{memory, frame, store, cover, memory->component_start[c], memory->component_start[c + 1], 0,
                       0,      true,  false, effort};
        const int32_t base = memory->best_start[run.first];
        run.best_count = memory->best_start[run.last] - base;
        run.best_tiles = count_new_tiles(&run, memory->best + base, run.best_count);
        // At most a sixteenth of the effort goes to the tiles: the count
        // comes first, and most covers of the fewest sprites share their tiles.
        const int64_t left = std::min(effort - cover->steps, effort / TILE_PHASE_SHARE);
        if (run.best_tiles > 0 && left > 0) {
            run.limit = cover->steps + left / (sets.component_count - c);
            search(&run, 0);
        }
        int32_t written = 0;
        for (int32_t i = 0; i < run.best_count; ++i) {
            cover->sprites[cover->sprite_count++] = place_set(&run, memory->best[base + i], &written);
        }
    }
    std::sort(cover->sprites, cover->sprites + cover->sprite_count,
              [](const placed_sprite& a, const placed_sprite& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // The console's limits on what was found.
    for (int32_t i = 0; i < cover->sprite_count; ++i) {
        const placed_sprite& sprite = cover->sprites[i];
        sprite_tile tile;
        cut_sprite_tile(frame, sprite.x, sprite.y, &tile);
        const int32_t colours = sprite_tile_colours(&tile, frame->transparent);
        if (colours > SPRITE_TILE_MOST_COLOURS) {
            refuse(cover, FRAME_COVER_TOO_MANY_COLOURS, sprite.x, sprite.y, colours);
            return;
        }
    }
    for (int32_t y = -WINDOW_REACH; y < frame->height; ++y) {
        int32_t on_line = 0;
        for (int32_t i = 0; i < cover->sprite_count; ++i) {
            on_line += cover->sprites[i].y <= y && y < cover->sprites[i].y + SPRITE_SIDE ? 1 : 0;
        }
        if (on_line > LINE_MOST_SPRITES) {
            refuse(cover, FRAME_COVER_LINE_FULL, 0, y, on_line);
            return;
        }
    }
    if (store->count + cover->new_tile_count > SPRITE_MOST_TILES) {
        refuse(cover, FRAME_COVER_TILES_FULL, 0, 0, store->count + cover->new_tile_count);
    }
}

bool keep_frame_tiles(const frame_cover* cover, sprite_tile_store* store)
{
    for (int32_t i = 0; i < cover->new_tile_count; ++i) {
        if (!add_store_tile(store, &cover->new_tiles[i])) {
            return false;
        }
    }
    return true;
}
