#include "core/rand15.h"

namespace {
uint32_t rand15_state = 1;  // the C runtime's state before any seeding
}

void srand15(uint32_t seed) { rand15_state = seed; }

int rand15() {
  rand15_state = rand15_state * 214013u + 2531011u;
  return static_cast<int>((rand15_state >> 16) & 0x7FFF);
}
