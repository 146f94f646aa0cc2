// The driver owns the run's one memory record (allocated once, zeroed) and
// passes it to each step in turn. Every step that can refuse comes before
// the first output is created; a refusal prints its lines and ends the run
// with nothing written.
#include "pack/pack_driver.h"

#include "pack/pack_colour_sets.h"
#include "pack/pack_colour_zero.h"
#include "pack/pack_compress.h"
#include "pack/pack_memory.h"
#include "pack/pack_messages.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"
#include "pack/pack_outputs.h"
#include "pack/pack_given.h"
#include "pack/pack_index_tiles.h"
#include "pack/pack_palettes.h"
#include "pack/pack_read.h"
#include "pack/pack_reduce.h"
#include "pack/pack_sprites.h"
#include "pack/pack_tiles.h"
#include "platform/console.h"
#include "platform/signal_cleanup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct pack_run {
    void* allocation; // what calloc gave: the record starts at its first 64-byte boundary
    pack_options options;
    pack_memory memory;
    pack_names names;
};

void print_summary(const pack_run* run)
{
    const pack_options* options = &run->options;
    const pack_memory* memory = &run->memory;
    const pack_palettes* palettes = &memory->palettes;
    console_printf("%d %s\n", static_cast<int>(memory->input.picture_count),
                   memory->input.picture_count == 1 ? "picture" : "pictures");
    console_printf("%d tiles stored, tiles %d to %d (%d from --tiles)\n", static_cast<int>(memory->stored.count),
                   static_cast<int>(options->tile_base),
                   static_cast<int>(options->tile_base + memory->stored.count - 1),
                   static_cast<int>(memory->stored.given));
    console_printf("%lld tiles reused\n", static_cast<long long>(memory->stored.reused));
    console_printf("%d %s (best possible: at least %d):", static_cast<int>(palettes->count),
                   palettes->count == 1 ? "palette" : "palettes", static_cast<int>(palettes->lower_bound));
    for (int32_t p = 0; p < palettes->count; ++p) {
        console_printf(" %d", static_cast<int>(palettes->number[p]));
    }
    console_printf("\n");
    if (memory->reduction.done) {
        print_reduction_summary(memory);
    }
    if (options->mode == tile_mode_ws && !memory->zero.mono_zero_kept) {
        console_printf("colour zero none (opaque palettes)\n");
    } else if (memory->zero.reason != nullptr && std::strcmp(memory->zero.reason, "unused") == 0) {
        console_printf("colour zero none (index 0 unused)\n");
    } else {
        console_printf("colour zero %s\n",
                       describe_colour(memory->zero.colour & PICTURE_TRANSPARENT ? 0 : memory->zero.colour).text);
    }
    print_compressed_summary(options, memory, &run->names);
}

// The colour sets, then the palettes from them: the palette step reads the
// record and fills its own part of it.
bool make_palettes(const pack_options* options, pack_memory* memory)
{
    return gather_colour_sets(options, memory, &memory->colour_sets) &&
           choose_palettes(options, memory, &memory->palette_work, &memory->palettes);
}

int finish(pack_run* run, int status)
{
    release_pictures(&run->memory.input);
    release_pack_compressed(&run->memory.compressed);
    std::free(run->allocation);
    return status;
}

} // namespace

int run_pack(int argc, char** argv)
{
    // The tile store's scans load its rows as aligned vectors: the record
    // keeps its types' alignment, which calloc does not promise beyond 16.
    constexpr size_t ALIGNMENT = alignof(pack_run) > 64 ? alignof(pack_run) : 64;
    void* allocation = std::calloc(1, sizeof(pack_run) + ALIGNMENT);
    if (allocation == nullptr) {
        return pack_refuse("not enough memory to start (%lld bytes)", static_cast<long long>(sizeof(pack_run)));
    }
    const uintptr_t start = (reinterpret_cast<uintptr_t>(allocation) + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    pack_run* run = reinterpret_cast<pack_run*>(start);
    run->allocation = allocation;
    run->memory.input.maps.handle = -1; // none yet: nothing to close
    const pack_options* options = &run->options;
    pack_memory* memory = &run->memory;
    const pack_option_result parsed = read_pack_options(argc, argv, &run->options);
    if (options->help) {
        print_pack_usage();
        return finish(run, 0);
    }
    if (options->version) {
        print_pack_version();
        return finish(run, 0);
    }
    if (parsed.fault != pack_option_ok) {
        return finish(run, report_pack_option_fault(&parsed, options));
    }
    if (packs_sprites(options)) {
        return finish(run, run_sprite_pack(options, memory, &run->names));
    }
    const read_parts parts{&memory->input, &memory->colours, &memory->reader, &memory->index_tiles_seen,
                           memory->position_chunk};
    bool ready = load_given_palettes(options, &memory->reader, &memory->given) &&
                 load_given_tiles(options, &memory->stored) && read_pictures(options, &parts) &&
                 build_pack_names(options, memory, &run->names) && choose_colour_zero(options, memory, &memory->zero);
    if (ready && options->reduce) {
        // Pictures that fit as they are pack exactly as without --reduce;
        // the others are reduced, and then go the same way.
        hold_back_refusals(true);
        const bool fits = make_palettes(options, memory);
        hold_back_refusals(false);
        ready = fits ||
                (reduce_pictures(options, memory, &parts, &memory->reduction) && make_palettes(options, memory));
    } else {
        ready = ready && make_palettes(options, memory);
    }
    if (!ready) {
        return finish(run, PACK_FAILED);
    }
    make_index_tiles(options, memory, &memory->indexed);
    if (!store_pack_tiles(options, memory, &memory->input.maps, memory->position_chunk, &memory->stored) ||
        !compress_pack_outputs(options, memory, &run->names, &memory->compressed) ||
        !write_pack_outputs(options, memory, &run->names, &memory->outputs)) {
        return finish(run, PACK_FAILED);
    }
    // The summary goes out before anything is put in place: a reader gone
    // ends the run here (SIGPIPE) with every earlier file as it was, and a
    // summary that cannot be written (a full device, an I/O error) fails it.
    print_summary(run);
    const int unprinted = console_flush_error();
    if (unprinted != 0) {
        give_up_pack_outputs(&memory->outputs);
        return finish(run, pack_refuse("can't write the summary to standard output: %s; no file was changed",
                                       output_error_text(unprinted)));
    }
    const bool committed = commit_pack_outputs(&memory->outputs);
    if (committed) {
        note_colour_zero(memory);
    }
    release_cleanup_signals(&memory->outputs.held);
    return finish(run, committed ? 0 : PACK_FAILED);
}
