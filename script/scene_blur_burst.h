// Timing of block 16 (170.4-171 s): the blur burst as the metaballs get their strokes.
#pragma once

// The horizontal blur radius at t: 64 at the start of the burst, shrinking by 63 a second.
int blur_burst_radius(float t);
