// The transcendental functions the show draws with, compiled from one source into every build.
// The C libraries round sin, cos and atan2 differently in the last bit (glibc even differs
// between processors), and the strands, the grids and every truncation to a pixel can turn
// that bit into a different picture; with these, the native and the browser builds compute
// the same numbers. Square root, fmod, floor and trunc need no copy: their results are exact
// in every library.
#pragma once

// sin and cos after FreeBSD's msun (fdlibm): error below 1 ulp. Arguments beyond 2^20 * pi/2
// (the show's angles stay below a few thousand radians) are reduced with the same three-part
// pi/2, which keeps the result the same on every build but not within 1 ulp.
double math_sin(double x);
double math_cos(double x);

// atan2 after msun: error below 1 ulp for x > 0 and below 2 ulps for x < 0, where pi minus
// the arctangent rounds twice; the C library's results at zeros, infinities and NaNs.
double math_atan2(double y, double x);

// x^n for n >= 0 by squaring in double-double arithmetic, rounded once at the end: the
// correctly rounded power short of cases closer than 2^-90 to a rounding boundary.
double math_pow(double x, int n);
