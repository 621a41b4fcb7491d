// The C library's sine and cosine for the scene formulas: a float argument is widened to
// double before the call, as the show's formulas are written. std::sin(float) would pick the
// single-precision overload and move positions by a pixel now and then.
#pragma once

#include <cmath>

// Pi as the scene formulas write it.
inline constexpr double PI = 3.141592654;

inline double wide_sin(double x) { return std::sin(x); }
inline double wide_cos(double x) { return std::cos(x); }
