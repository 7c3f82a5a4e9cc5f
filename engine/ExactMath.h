// Elementary functions with one implementation for every target.
//
// The C runtimes of Linux and of the two Windows builds disagree in the last
// bits of sin, cos, log10 and pow, and those bits reach the output of the gate
// after rounding to float often enough to matter. The engine therefore uses
// these functions, built from IEEE-754 basic operations only (add, subtract,
// multiply, divide, comparisons and exact bit manipulation), so that the same
// arguments give the same bits on every target. Each is accurate to within one
// unit in the last place of the correctly rounded result over the ranges the
// plug-in uses, and usable over the whole double range (no undefined
// behaviour for NaN, infinities, zero or negative arguments).
#pragma once

double exactSin(double x);
double exactCos(double x);
double exactLog10(double x);
double exactPow(double base, double exponent);
