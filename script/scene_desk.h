// Timing of block 7 (113-129 s): the morph of the desk drawing through the six stored drawings.
#pragma once

// The drawings blended at one moment: line_sets[a] * f + line_sets[b] * (1 - f).
struct DeskMorph {
  int a;
  int b;
  float f;
};

// Where the morph stands at t: fmod(t, 6 pi) as a float, one drawing per pi seconds.
float desk_morph_phase(float t);

// The pair and weight for phase value m: S1 -> S2 -> S3 -> S4 -> S5 -> S6 -> S1 with a cosine
// ease, exactly one drawing at each multiple of pi.
DeskMorph desk_morph(float m);
