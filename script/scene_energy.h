// Timing of block 11 (140-145 s): the crossfade between the energy texture and the kept
// tunnel frame.
#pragma once

// 255 - (t - 140) * 127.5 truncated: 255 at 140 s (all energy texture), falling to 0 by 142 s
// (all tunnel) and below. Only its low byte weighs the blend, so after 142 s the value -1
// weighs 255 and the same pulse runs again until 144 s.
int energy_fade_level(float t);
