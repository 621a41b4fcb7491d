// Timing of block 13 (145-159.2 s): the sphere's turn and its two captions.
#pragma once

#include "geometry/matrix.h"

// The sphere's rotation angles (radians) at t: a swings slowly and is wound back while each
// caption holds still, b spins with t, c stays 0.
Vec3 sphere_angles(float t);
