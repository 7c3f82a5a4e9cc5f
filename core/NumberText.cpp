/*
 * Turns parameter values into the editor's short texts. Numbers go through formatFixed, which does
 * its own rounding, builds the digits in a local buffer and has pad right-align them in the
 * caller's. Output is cut to the given size, and a size of 0 writes nothing.
 */
#include "core/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/Parameters.h"

namespace {

// A body longer than width is not shortened to it; both loops stop one short of size to leave room
// for the terminating zero.
void pad(char* out, std::size_t size, const char* body, int width) {
    if (size == 0)
        return;
    const std::size_t length = std::strlen(body);
    std::size_t at = 0;
    for (std::size_t k = length; k < std::size_t(width) && at + 1 < size; ++k)
        out[at++] = ' ';
    for (std::size_t k = 0; k < length && at + 1 < size; ++k)
        out[at++] = body[k];
    out[at] = '\0';
}

}  // namespace

// v x 10^precision is exact in double for every float v (a 24-bit
// significand times 10 needs at most 28 bits), so the rounding below sees
// the true value and finds true ties.
void formatFixed(char* out, std::size_t size, double v, int width, int precision) {
    char body[64];
    if (std::isnan(v)) {
        std::snprintf(body, sizeof body, "%snan", std::signbit(v) ? "-" : "");
    } else if (std::isinf(v)) {
        std::snprintf(body, sizeof body, "%sinf", v < 0 ? "-" : "");
    } else {
        // The sign bit, unlike a comparison with 0, also catches -0.0, so a threshold of 0 reads
        // "-0".
        const bool negative = std::signbit(v);
        const double scaled = std::fabs(v) * (precision > 0 ? 10.0 : 1.0);
        double whole = std::floor(scaled);
        const double rest = scaled - whole;
        // With one decimal, 0.25 scales to 2.5 and stays at the even 2, giving "0.2"; 0.75 scales
        // to 7.5 and goes up to 8, giving "0.8".
        if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
            whole += 1.0;
        if (whole >= 1e17) {
            std::snprintf(body, sizeof body, "%s%.0f", negative ? "-" : "", whole);
        } else {
            const long long n = static_cast<long long>(whole);
            if (precision > 0)
                std::snprintf(body, sizeof body, "%s%lld.%lld", negative ? "-" : "", n / 10, n % 10);
            else
                std::snprintf(body, sizeof body, "%s%lld", negative ? "-" : "", n);
        }
    }
    pad(out, size, body, width);
}

void thresholdText(char* out, std::size_t size, float threshold) { formatFixed(out, size, -threshold, 2, 0); }

void attackText(char* out, std::size_t size, float attack) {
    const float ms = float(attackCodeMs(double(attack)));
    // The test is on the attack code, not on the milliseconds it stands for.
    if (attack < float(kAttackTenthsCodes))
        formatFixed(out, size, ms, 1, 1);
    else
        formatFixed(out, size, ms, 2, 0);
}

void timeText(char* out, std::size_t size, float ms) { formatFixed(out, size, ms, 3, 0); }

void gateNumberText(char* out, std::size_t size, float gateNumber) {
    char number[48];
    // Gate number 8 is the last to show one digit, as "Gate 9".
    formatFixed(number, sizeof number, gateNumber + 1.0f, gateNumber <= 8.0f ? 1 : 2, 0);
    std::snprintf(out, size, "%s%s", kGateNamePrefix, number);
}

void triggerSourceText(char* out, std::size_t size, float triggerSource, float gateNumber) {
    if (size == 0)
        return;
    // Both are compared by integer part, so 3.7 counts as 3 and NaN as 0.
    const std::int32_t source = truncateToInt32(triggerSource);
    const std::int32_t gate = truncateToInt32(gateNumber);
    // This comes before the test for no source, so a gate outside the sync gates reads "internal"
    // even then. Source 3 reads "internal" on gate 3 but "Gate 4" on gate 5.
    if (source == gate || gate >= kSyncGates)
        std::snprintf(out, size, "%s", kInternalSourceText);
    else if (source == kTriggerSourceNone)
        std::snprintf(out, size, "%s", kNoSourceText);
    else if (source >= 0 && source < kSyncGates)
        std::snprintf(out, size, "%s%d", kGateNamePrefix, int(source) + 1);
    else
        out[0] = '\0';
}
