/*
 * Prints the finished reports and the run's timing as plain text to a stream the caller chooses.
 * The values arrive already measured; what is worked out here is their presentation: levels in
 * dBFS, frames as seconds, times as shares and ratios, and the wrapping of long setting lists.
 */
#include "host/Summary.h"

#include <algorithm>
#include <cmath>

#include "host/TrackMeter.h"

namespace {

std::string level(double amplitude) {
    // Zero amplitude has no finite level in decibels, so it gets a word instead.
    if (amplitude <= 0.0)
        return "silent";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", toDbfs(amplitude));
    return text;
}

void printTrack(std::FILE* out, const TrackReport& t) {
    std::fprintf(out, "Track %d  %s -> %s (%s)\n", t.number, t.input.c_str(), t.output.c_str(), t.outputFormat.c_str());
    std::string line = "  " + t.gate + ", program " + t.program + ":";
    for (std::size_t k = 0; k < t.settings.size(); ++k) {
        std::string item = " " + t.settings[k] + (k + 1 < t.settings.size() ? "," : "");
        // Wraps between settings and never inside one; the comma counts towards the width. A line
        // of 70 characters takes an item of 8 but not one of 9. Continuation lines start with
        // three spaces plus the item's own.
        if (line.size() + item.size() > 78) {
            std::fprintf(out, "%s\n", line.c_str());
            line = "   ";
        }
        line += item;
    }
    std::fprintf(out, "%s\n", line.c_str());
    const double seconds = double(t.inputFrames) / t.sampleRate;
    std::fprintf(out, "  duration   %.3f s (%lld frames at %d Hz, %s)\n", seconds, t.inputFrames, t.sampleRate,
                 t.channels == 1 ? "mono" : "stereo");
    std::fprintf(out, "  peak       in %s, out %s\n", level(t.peakIn).c_str(), level(t.peakOut).c_str());
    // NaN marks an input with no sounding time to take a share of; it must be caught before the
    // percentage is printed.
    if (std::isnan(t.openShare))
        std::fprintf(out, "  gate open  - (the input is silent)\n");
    else
        std::fprintf(out, "  gate open  %.1f %% of the sounding time (output within 6 dB of the input)\n",
                     100.0 * t.openShare);
    // 441 frames at 44100 Hz give 10.0 ms.
    const double ms = 1000.0 * t.latency / t.sampleRate;
    if (t.latency == 0)
        std::fprintf(out, "  latency    none\n");
    else if (t.aligned)
        std::fprintf(out, "  latency    %d frames (%.1f ms), removed: the output lines up with the input\n", t.latency,
                     ms);
    else
        std::fprintf(out, "  latency    %d frames (%.1f ms), kept: the output is %lld frames long\n", t.latency, ms,
                     t.outputFrames);
}

}  // namespace

void printSummary(std::FILE* out, const std::vector<TrackReport>& tracks) {
    for (const TrackReport& t : tracks)
        printTrack(out, t);
}

void printTiming(std::FILE* out, const RunTiming& t) {
    // These three answer 0 for a zero divisor, so a very short run prints no infinity or NaN.
    auto speed = [&](double seconds) { return seconds > 0.0 ? t.audioSeconds / seconds : 0.0; };
    auto share = [&](double seconds) { return t.total > 0.0 ? 100.0 * seconds / t.total : 0.0; };
    auto ratio = [&](double seconds) { return t.plugin > 0.0 ? seconds / t.plugin : 0.0; };
    // What the measured parts leave of the total, kept from going below zero. Encoding is not
    // subtracted, because it runs on other threads during the same time.
    const double other = std::max(0.0, t.total - t.plugin - t.reading - t.writing);
    std::fprintf(out, "time: %.1f s of audio, %d track%s, rendered in %.3f s: %.1fx real time\n", t.audioSeconds,
                 t.tracks, t.tracks == 1 ? "" : "s", t.total, speed(t.total));
    std::fprintf(out, "  plug-in (processReplacing)    %8.4f s  %5.1f %%  %.1fx real time\n", t.plugin, share(t.plugin),
                 speed(t.plugin));
    std::fprintf(out, "  reading input files           %8.4f s  %5.1f %%\n", t.reading, share(t.reading));
    std::fprintf(out, "  handing output to the writers %8.4f s  %5.1f %%\n", t.writing, share(t.writing));
    std::fprintf(out, "  meters, plot, set-up          %8.4f s  %5.1f %%\n", other, share(other));
    std::fprintf(out, "  encoding and writing files    %8.4f s  on writer threads, beside the above\n", t.encoding);
    // With 2 s in the plug-in, 0.1 s reading, 0.1 s handing over and 0.8 s encoding, this prints
    // 0.10 and 0.45. The second figure counts encoding in place of the handing over.
    std::fprintf(out, "  file work against the gate: %.2f on the render thread, %.2f in all\n",
                 ratio(t.reading + t.writing), ratio(t.reading + t.encoding));
}
