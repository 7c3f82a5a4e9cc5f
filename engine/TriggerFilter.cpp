#include "engine/TriggerFilter.h"

#include "engine/ExactMath.h"

namespace {

struct BandPass {
    float centre;  // Hz
    double q;
};

// Types 1 "high", 2 "mid", 3 "low", 4 (and up) the wide 1 kHz band.
constexpr BandPass kBands[5] = {{0.0f, 0.0}, {14000.0f, 0.9}, {900.0f, 1.8}, {50.0f, 1.2}, {1000.0f, 0.01}};

// The filter value truncated towards zero, as 0 (no filter) or a type 1..4.
// Comparing the float itself gives the same choice without converting a
// value that may not fit an integer; NaN fails every comparison and runs no
// filter.
int filterType(float filterValue) {
    if (filterValue >= 4.0f)
        return 4;
    if (filterValue >= 3.0f)
        return 3;
    if (filterValue >= 2.0f)
        return 2;
    if (filterValue >= 1.0f)
        return 1;
    return 0;  // 0 "all", below 0, NaN
}

TriggerFilterCoefficients compute(const BandPass& band, float sampleRate) {
    // Band-pass with constant 0 dB peak gain, normalised by a0. w0 is formed
    // in single precision, one rounding per operation.
    const float w0 = float(6.2831855f / sampleRate) * band.centre;
    const double sn = exactSin(double(w0));
    const double cs = exactCos(double(w0));
    const float alpha = float(sn / (2.0 * band.q));
    const float a0 = float(1.0 + double(alpha));

    TriggerFilterCoefficients c;
    c.active = true;
    c.b0 = float(double(alpha) / double(a0));
    c.b2 = float(-double(alpha) / double(a0));
    c.a1 = float((-2.0 * cs) / double(a0));
    c.a2 = float((1.0 - double(alpha)) / double(a0));
    return c;
}

// The coefficients at the usual host rates, computed once when the library
// is loaded (never on the audio thread, which must not wait for a first-use
// guard), so that short blocks do not pay for a sine and a cosine each;
// other rates are computed per block. Either way the values are the same.
constexpr float kCommonRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 22050.0f, 32000.0f};
constexpr int kCommonRateCount = int(sizeof kCommonRates / sizeof kCommonRates[0]);

struct CommonRateTable {
    TriggerFilterCoefficients c[5][kCommonRateCount];
};

CommonRateTable makeCommonRateTable() {
    CommonRateTable t{};
    for (int type = 1; type <= 4; ++type)
        for (int r = 0; r < kCommonRateCount; ++r)
            t.c[type][r] = compute(kBands[type], kCommonRates[r]);
    return t;
}

const CommonRateTable commonRateTable = makeCommonRateTable();

}  // namespace

TriggerFilterCoefficients triggerFilterCoefficients(float filterValue, float sampleRate) {
    const int type = filterType(filterValue);
    if (type == 0)
        return {};
    for (int r = 0; r < kCommonRateCount; ++r)
        if (sampleRate == kCommonRates[r])
            return commonRateTable.c[type][r];
    return compute(kBands[type], sampleRate);
}
