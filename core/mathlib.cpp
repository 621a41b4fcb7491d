#include "core/mathlib.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The sine, cosine and arctangent below are FreeBSD's msun routines (s_sin.c, s_cos.c,
// k_sin.c, k_cos.c, e_rem_pio2.c, s_atan.c, e_atan2.c), which carry this notice:
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// Every operation is a plain IEEE double operation in the order written; the build turns off
// the contraction of a multiply and an add into one fused step, which would round differently.

namespace {

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

uint32_t high_word(double x) { return static_cast<uint32_t>(bits(x) >> 32); }
uint32_t low_word(double x) { return static_cast<uint32_t>(bits(x)); }

// sin(x + y) on [-pi/4, pi/4], y the tail of x (or 0 when !has_tail): a degree-13 odd
// polynomial, |sin(x)/x - p(x)| <= 2^-58.
double kernel_sin(double x, double y, bool has_tail) {
  constexpr double S1 = -1.66666666666666324348e-01;  // 0xBFC55555, 0x55555549
  constexpr double S2 = 8.33333333332248946124e-03;   // 0x3F811111, 0x1110F8A6
  constexpr double S3 = -1.98412698298579493134e-04;  // 0xBF2A01A0, 0x19C161D5
  constexpr double S4 = 2.75573137070700676789e-06;   // 0x3EC71DE3, 0x57B1FE7D
  constexpr double S5 = -2.50507602534068634195e-08;  // 0xBE5AE5E6, 0x8A2B9CEB
  constexpr double S6 = 1.58969099521155010221e-10;   // 0x3DE5D93A, 0x5ACFD57C
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!has_tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) on [-pi/4, pi/4]: 1 - x^2/2 plus a degree-14 even polynomial, remez error
// <= 2^-58; w + ((1 - w) - x^2/2) keeps the bits that 1 - x^2/2 rounds away.
double kernel_cos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02;   // 0x3FA55555, 0x5555554C
  constexpr double C2 = -1.38888888888741095749e-03;  // 0xBF56C16C, 0x16C15177
  constexpr double C3 = 2.48015872894767294178e-05;   // 0x3EFA01A0, 0x19CB1590
  constexpr double C4 = -2.75573143513906633035e-07;  // 0xBE927E4F, 0x809C52AD
  constexpr double C5 = 2.08757232129817482790e-09;   // 0x3E21EE9E, 0xBDB4B1C4
  constexpr double C6 = -1.13596475577881948265e-11;  // 0xBDA8FAE9, 0xBE8838D4
  const double z = x * x;
  const double z2 = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + z2 * z2 * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// pi/2 in 33-bit pieces, each with the tail after it: k * PIO2_1 is exact for |k| < 2^20.
constexpr double PIO2_1 = 1.57079632673412561417e+00;   // 0x3FF921FB, 0x54400000
constexpr double PIO2_1T = 6.07710050650619224932e-11;  // 0x3DD0B461, 0x1A626331
constexpr double PIO2_2 = 6.07710050630396597660e-11;   // 0x3DD0B461, 0x1A600000
constexpr double PIO2_2T = 2.02226624879595063154e-21;  // 0x3BA3198A, 0x2E037073
constexpr double PIO2_3 = 2.02226624871116645580e-21;   // 0x3BA3198A, 0x2E000000
constexpr double PIO2_3T = 8.47842766036889956997e-32;  // 0x397B839A, 0x252049C1

// x - k pi/2 for a small k, y[0] + y[1] good to 85 bits; returns k.
int reduce_small(double x, int k, double* y) {
  const double z = x - k * PIO2_1;
  y[0] = z - k * PIO2_1T;
  y[1] = (z - y[0]) - k * PIO2_1T;
  return k;
}

// x - n pi/2 with n the nearest integer to x / (pi/2), in up to three rounds as the
// cancellation demands (good to 151 bits, enough for every |x| < 2^20 pi/2); returns n mod 4
// with the sign of n.
int reduce_medium(double x, uint32_t ix, double* y) {
  constexpr double TOINT = 1.5 / 2.220446049250313080847e-16;  // adding it rounds to integer
  constexpr double PIO4 = 0x1.921fb54442d18p-1;
  constexpr double INVPIO2 = 6.36619772367581382433e-01;  // 0x3FE45F30, 0x6DC9C883
  double fn = x * INVPIO2 + TOINT - TOINT;
  double r = x - fn * PIO2_1;
  double w = fn * PIO2_1T;
  // Only with directed rounding can the first guess be one off.
  if (r - w < -PIO4) {
    fn -= 1;
  } else if (r - w > PIO4) {
    fn += 1;
  }
  r = x - fn * PIO2_1;
  w = fn * PIO2_1T;
  y[0] = r - w;
  const int ex = static_cast<int>(ix >> 20);
  if (ex - static_cast<int>(high_word(y[0]) >> 20 & 0x7ff) > 16) {
    double t = r;
    w = fn * PIO2_2;
    r = t - w;
    w = fn * PIO2_2T - ((t - r) - w);
    y[0] = r - w;
    if (ex - static_cast<int>(high_word(y[0]) >> 20 & 0x7ff) > 49) {
      t = r;
      w = fn * PIO2_3;
      r = t - w;
      w = fn * PIO2_3T - ((t - r) - w);
      y[0] = r - w;
    }
  }
  y[1] = (r - y[0]) - w;
  return static_cast<int>(std::fmod(fn, 4.0));
}

// x - n pi/2 in [-pi/4, pi/4] as y[0] + y[1], for finite |x| > pi/4; returns n (mod 4).
// Near the multiples of pi/2 up to 9 pi/4 the subtraction cancels, and the medium reduction
// takes over.
int reduce_pio2(double x, double* y) {
  const uint32_t ix = high_word(x) & 0x7fffffff;
  const int sign = x < 0 ? -1 : 1;
  if (ix <= 0x400f6a7a) {  // |x| ~<= 5pi/4
    if ((ix & 0xfffff) != 0x921fb) return reduce_small(x, sign * (ix <= 0x4002d97c ? 1 : 2), y);
  } else if (ix <= 0x401c463b) {  // |x| ~<= 9pi/4
    if (ix != 0x4012d97c && ix != 0x401921fb) {
      return reduce_small(x, sign * (ix <= 0x4015fdbc ? 3 : 4), y);
    }
  }
  return reduce_medium(x, ix, y);
}

// atan: on the reduced ranges: atan(x) = atan(c) + atan((x - c) / (1 + x c)) for c = 0.5, 1,
// 1.5 and infinity, the rest by an odd polynomial of degree 22.
double arctan(double x) {
  constexpr double ATANHI[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                               9.82793723247329054082e-01, 1.57079632679489655800e+00};
  constexpr double ATANLO[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                               1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double AT[] = {
      3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
      6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02};
  const uint32_t ix = high_word(x) & 0x7fffffff;
  const bool negative = x < 0;
  if (ix >= 0x44100000) {  // |x| >= 2^66
    if (std::isnan(x)) return x;
    return negative ? -ATANHI[3] : ATANHI[3];
  }
  int id = -1;
  if (ix < 0x3fdc0000) {            // |x| < 0.4375
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
  } else {
    x = std::fabs(x);
    if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
      id = 0;
      x = (2.0 * x - 1.0) / (2.0 + x);
    } else if (ix < 0x3ff30000) {  // 11/16 <= |x| < 19/16
      id = 1;
      x = (x - 1.0) / (x + 1.0);
    } else if (ix < 0x40038000) {  // 19/16 <= |x| < 2.4375
      id = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
      id = 3;
      x = -1.0 / x;
    }
  }
  const double z = x * x;
  const double w = z * z;
  const double s1 =
      z * (AT[0] + w * (AT[2] + w * (AT[4] + w * (AT[6] + w * (AT[8] + w * AT[10])))));
  const double s2 = w * (AT[1] + w * (AT[3] + w * (AT[5] + w * (AT[7] + w * AT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  const double result = ATANHI[id] - (x * (s1 + s2) - ATANLO[id] - x);
  return negative ? -result : result;
}

// a * b as an exact sum hi + lo (Dekker's product with Veltkamp's split: the browser has no
// fused multiply-add); |a| and |b| below 2^996.
struct DoubleDouble {
  double hi;
  double lo;
};

DoubleDouble two_product(double a, double b) {
  constexpr double SPLIT = 134217729.0;  // 2^27 + 1
  const double ca = SPLIT * a;
  const double a_hi = ca - (ca - a);
  const double a_lo = a - a_hi;
  const double cb = SPLIT * b;
  const double b_hi = cb - (cb - b);
  const double b_lo = b - b_hi;
  const double p = a * b;
  return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

// The product of two double-doubles, relative error below 2^-103.
DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  const double lo = p.lo + (a.hi * b.lo + a.lo * b.hi);
  const double hi = p.hi + lo;
  return {hi, lo - (hi - p.hi)};
}

}  // namespace

double math_sin(double x) {
  const uint32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {           // |x| ~<= pi/4
    if (ix < 0x3e500000) return x;  // |x| < 2^-26
    return kernel_sin(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return x - x;  // NaN for infinities and NaN
  double y[2];
  switch (reduce_pio2(x, y) & 3) {
    case 0:
      return kernel_sin(y[0], y[1], true);
    case 1:
      return kernel_cos(y[0], y[1]);
    case 2:
      return -kernel_sin(y[0], y[1], true);
    default:
      return -kernel_cos(y[0], y[1]);
  }
}

double math_cos(double x) {
  const uint32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {             // |x| ~<= pi/4
    if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt(2)
    return kernel_cos(x, 0.0);
  }
  if (ix >= 0x7ff00000) return x - x;
  double y[2];
  switch (reduce_pio2(x, y) & 3) {
    case 0:
      return kernel_cos(y[0], y[1]);
    case 1:
      return -kernel_sin(y[0], y[1], true);
    case 2:
      return -kernel_cos(y[0], y[1]);
    default:
      return kernel_sin(y[0], y[1], true);
  }
}

double math_atan2(double y, double x) {
  constexpr double PI = 3.1415926535897931160E+00;     // 0x400921FB, 0x54442D18
  constexpr double PI_LO = 1.2246467991473531772E-16;  // 0x3CA1A626, 0x33145C07
  if (std::isnan(x) || std::isnan(y)) return x + y;
  uint32_t ix = high_word(x), iy = high_word(y);
  if (ix == 0x3ff00000 && low_word(x) == 0) return arctan(y);  // x = 1
  // Quadrant: bit 0 the sign of y, bit 1 the sign of x.
  const int m = static_cast<int>((iy >> 31 & 1) | (ix >> 30 & 2));
  ix &= 0x7fffffff;
  iy &= 0x7fffffff;
  if ((iy | low_word(y)) == 0) return m < 2 ? y : (m == 2 ? PI : -PI);  // y = +-0
  if ((ix | low_word(x)) == 0) return m & 1 ? -PI / 2 : PI / 2;         // x = +-0
  if (ix == 0x7ff00000) {                                               // x infinite
    constexpr double BOTH_INFINITE[] = {PI / 4, -PI / 4, 3 * PI / 4, -3 * PI / 4};
    constexpr double X_INFINITE[] = {0.0, -0.0, PI, -PI};
    return iy == 0x7ff00000 ? BOTH_INFINITE[m] : X_INFINITE[m];
  }
  if (ix + (64 << 20) < iy || iy == 0x7ff00000) return m & 1 ? -PI / 2 : PI / 2;  // |y/x| > 2^64
  // atan(|y/x|), without a spurious underflow when |y/x| < 2^-64 and x < 0.
  const double z = (m & 2) && iy + (64 << 20) < ix ? 0.0 : arctan(std::fabs(y / x));
  switch (m) {
    case 0:
      return z;
    case 1:
      return -z;
    case 2:
      return PI - (z - PI_LO);
    default:
      return (z - PI_LO) - PI;
  }
}

double math_pow(double x, int n) {
  DoubleDouble result{1.0, 0.0};
  DoubleDouble power{x, 0.0};
  while (n > 0) {
    if (n & 1) result = multiply(result, power);
    n >>= 1;
    if (n > 0) power = multiply(power, power);
  }
  return result.hi + result.lo;
}
