// The value texts of the editor, formatted as C's "%W.Pf" does (width W,
// P decimals, ties of exactly representable halves to even), but by one
// implementation on every platform, since the C runtimes of Linux and
// Windows round such ties differently.
#pragma once

#include <cstddef>

// Formats v, a float widened to double, with 0 or 1 decimals.
void formatFixed(char* out, std::size_t size, double v, int width, int precision);

// The texts of the value row, the gate number and the trigger list.
void thresholdText(char* out, std::size_t size, float threshold);    // "%2.0f" of -threshold
void attackText(char* out, std::size_t size, float attack);          // attackCodeMs: "%1.1f" for tenths, else "%2.0f"
void timeText(char* out, std::size_t size, float ms);                // "%3.0f": hold and release
void gateNumberText(char* out, std::size_t size, float gateNumber);  // "Gate " and the number + 1
// The trigger list's item for a source: "internal" for the own gate (and
// for any source of a gate outside the sync gates), "-----" for none,
// "Gate n" for gate n - 1, empty for a source the list has no item for.
void triggerSourceText(char* out, std::size_t size, float source, float gateNumber);
