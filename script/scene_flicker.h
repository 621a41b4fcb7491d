// Timing of block 14 (159.2-161 s): two pictures flickering on different beats.
#pragma once

// The peace picture is copied in while fmod(t, 0.4) >= 0.2.
bool flicker_shows_peace(float t);

// The negative of the metaballs picture is drawn (over the peace picture, if both hold) while
// fmod(t + 0.45, 0.2) >= 0.1.
bool flicker_shows_negative(float t);
