// Elementary functions with one implementation for every target.
//
// The C runtimes of Linux and of the two Windows builds disagree in the last
// bits of sin, cos, log10 and pow, and those bits reach the output of the gate
// after rounding to float often enough to matter. The engine therefore uses
// these functions, built from IEEE-754 basic operations only (add, subtract,
// multiply, divide, comparisons and exact bit manipulation), so that the same
// arguments give the same bits on every target. Each is accurate to within one
// unit in the last place (about 0.51 at worst; most results are correctly
// rounded) over the whole double range: sine and cosine of any finite
// argument, logarithms of subnormals, powers with subnormal results. NaN,
// infinities, zeros and negative arguments follow C99 Annex F, without
// undefined behaviour. They are slower than the runtime's except exactLog10,
// which keeps up with std::log10.
#pragma once

double exactSin(double x);
double exactCos(double x);
double exactLog10(double x);
double exactPow(double base, double exponent);
