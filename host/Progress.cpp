/*
 * Redraws one line on standard error in place, by returning the cursor to its start. Updates that
 * would not change the displayed permille return early, so calling once per block stays cheap.
 */
#include "host/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
constexpr int kBarWidth = 40;
}

Progress::Progress(long long totalFrames, int sampleRate, bool wanted)
    : total(totalFrames > 0 ? totalFrames : 1), rate(sampleRate), shown(wanted && isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { finish(); }

void Progress::update(long long done) {
    if (!shown)
        return;
    const int permille = int(1000 * done / total);
    if (permille == lastPermille)
        return;
    lastPermille = permille;
    // Frame 22050 of 44100 gives permille 500: 20 of 40 cells filled, shown as 50%.
    const int filled = kBarWidth * permille / 1000;
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kBarWidth - filled), '-');
    std::fprintf(stderr, "\rrendering [%s] %3d%%  %.1f of %.1f s", bar.c_str(), permille / 10, double(done) / rate,
                 double(total) / rate);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!shown)
        return;
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 40, "");
    std::fflush(stderr);
    // Makes the destructor's second call harmless.
    shown = false;
}
