// The show's one random generator: the C runtime's classic linear congruential step with
// 15-bit results (0..32767). glibc's rand() returns 0..2^31-1, which the effects' ranges
// (rand() mod n, four noise pixels per draw) were not written for. Every random draw of the
// show goes through here, so a seed fixes a whole run.
#pragma once

#include <cstdint>

inline constexpr int RAND15_MAX = 32767;

void srand15(uint32_t seed);

// Next value in 0..RAND15_MAX.
int rand15();
