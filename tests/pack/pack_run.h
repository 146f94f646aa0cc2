// Running tilvex-pack in a scratch directory, and reading back what it wrote.
#pragma once

#include "pack/pack_fixtures.h"
#include "support/tool_run.h"

#include <string>
#include <vector>

// Runs the tilvex-pack binary named by the build in a scratch directory and hands back its status
// and output, and builds the summary text that a successful run is expected to print.
inline tool_result run_pack(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_tool(dir.path(), args, TILVEX_PACK_BINARY);
}

// The summary tilvex-pack prints on standard output.
inline std::string pack_summary(int pictures, int stored, int tile_base, int given, long reused, int palettes,
                                int bound, const std::vector<int>& numbers, const std::string& colour_zero)
{
    std::string text = std::to_string(pictures) + (pictures == 1 ? " picture\n" : " pictures\n");
    // The last tile is the base plus the count less one: 5 tiles from 100 give "tiles 100 to 104".
    // The word "tiles" stays plural for 1, unlike "picture" and "palette".
    text += std::to_string(stored) + " tiles stored, tiles " + std::to_string(tile_base) + " to " +
            std::to_string(tile_base + stored - 1) + " (" + std::to_string(given) + " from --tiles)\n";
    text += std::to_string(reused) + " tiles reused\n";
    text += std::to_string(palettes) + (palettes == 1 ? " palette" : " palettes") + " (best possible: at least " +
            std::to_string(bound) + "):";
    for (int number : numbers) {
        text += " " + std::to_string(number);
    }
    return text + "\ncolour zero " + colour_zero + "\n";
}
