// The program's window icon, drawn at start-up rather than stored: a pale moon with an orange
// ring round it on a night-blue tile with rounded corners, the two pictures the show opens with.
#pragma once

#include <cstdint>
#include <vector>

// size x size pixels, 0xAARRGGBB with straight (not premultiplied) alpha, rows top to bottom;
// transparent outside the tile, edges anti-aliased.
std::vector<uint32_t> window_icon(int size);
