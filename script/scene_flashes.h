// Timing of block 9 (127.555-129.318 s): the flash sequence before the tunnel.
#pragma once

#include <span>

// Ten times: flash_images[k] shows from entry k until the next entry's time.
std::span<const float> flash_times();

// The flash image on screen at t (0..9), or -1 before the first flash time.
int flash_shown(float t);
