// Timing of block 4 (65-81 s): the credits plates laid over the forest clip.
#pragma once

inline constexpr int CREDITS_PLATES = 4;

// The credits plate shown at t (0..3, the pictures credits01..credits04), or -1 between them.
int credits_plate(float t);

// Blur radius of the credits: 16 cos 4t + 17 truncated, pulsing between 1 and 33 pixels.
int credits_blur_radius(float t);
