// tilvex-view --sprites PREFIX: every frame of PREFIX.spr drawn from
// PREFIX.gfx and PREFIX.pal into a contact sheet, one cell a frame, with the
// pivot marked, so that a frame table is seen rather than read.
#pragma once

#include "view/view_options.h"

// The whole run; returns the exit status.
int run_sprite_view(const view_options* options);
