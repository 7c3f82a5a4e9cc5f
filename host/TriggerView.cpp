/*
 * Computes band-pass coefficients once in the constructor and filters both channels with them,
 * sample by sample. Each channel keeps its last two inputs and outputs from one process call to
 * the next, so blocks must arrive in stream order.
 */
#include "host/TriggerView.h"

#include <cmath>
#include <cstdio>

namespace {

struct BandPass {
    const char* name;
    double centre;  // Hz
    double q;
};

constexpr BandPass kBands[] = {
    {"high", 14000.0, 0.9},
    {"mid", 900.0, 1.8},
    {"low", 50.0, 1.2},
};

}  // namespace

TriggerView::TriggerView(float filter, double sampleRate) {
    // Only whole numbers from 1 to 3 pick a band: 2.0 takes kBands[1], the mid one, while 2.5 is
    // cut to 2, differs from it and leaves the view unfiltered.
    const int type = int(filter);
    if (filter != float(type) || type < 1 || type > 3) {
        text = "no filter";
        return;
    }
    const BandPass& band = kBands[type - 1];
    const double w0 = 2.0 * M_PI * band.centre / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * band.q);
    const double a0 = 1.0 + alpha;
    // Dividing by a0 here spares step a division per sample.
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2.0 * std::cos(w0) / a0;
    a2 = (1.0 - alpha) / a0;
    active = true;
    char description[64];
    std::snprintf(description, sizeof description, "%s band-pass, %g Hz", band.name, band.centre);
    text = description;
}

float TriggerView::Channel::step(double x, double c0, double c2, double d1, double d2) {
    const double y = c0 * x + c2 * x2 - d1 * y1 - d2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return float(y);
}

void TriggerView::process(const float* left, const float* right, float* outLeft, float* outRight, int n) {
    for (int i = 0; i < n; ++i) {
        if (active) {
            outLeft[i] = channels[0].step(left[i], b0, b2, a1, a2);
            outRight[i] = channels[1].step(right[i], b0, b2, a1, a2);
        } else {
            outLeft[i] = left[i];
            outRight[i] = right[i];
        }
    }
}
