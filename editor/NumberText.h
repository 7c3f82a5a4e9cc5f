// The value texts of the editor, formatted as C's "%W.Pf" does (width W,
// P decimals, ties of exactly representable halves to even), but by one
// implementation on every platform, since the C runtimes of Linux and
// Windows round such ties differently.
#pragma once

#include <cstddef>

// Formats v, a float widened to double, with 0 or 1 decimals.
void formatFixed(char* out, std::size_t size, double v, int width, int precision);

// The texts of the value row and the gate number.
void thresholdText(char* out, std::size_t size, float threshold);  // "%2.0f" of -threshold
void attackText(char* out, std::size_t size, float attack);        // attackCodeMs: "%1.1f" for tenths, else "%2.0f"
void timeText(char* out, std::size_t size, float ms);              // "%3.0f": hold and release
void gateNumberText(char* out, std::size_t size, float gateNumber);  // "Gate " and the number + 1
