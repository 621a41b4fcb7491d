// What the scene formulas share: the sine and cosine of core/mathlib.h, called with a float
// argument widened to double, as the show's formulas are written (the single-precision sinf
// would move positions by a pixel now and then), and pi as the formulas write it.
#pragma once

#include "core/mathlib.h"

inline constexpr double PI = 3.141592654;
