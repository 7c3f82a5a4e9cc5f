#include "host/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/Image.h"
#include "host/TrackMeter.h"

namespace {

constexpr Colour kBackground{18, 20, 24};
constexpr Colour kLane{28, 31, 37};
constexpr Colour kGrid{52, 56, 64};
constexpr Colour kText{205, 210, 220};
constexpr Colour kDimText{130, 136, 148};
constexpr Colour kInput{120, 155, 210};
constexpr Colour kTrigger{235, 150, 60};
constexpr Colour kThreshold{240, 70, 70};
constexpr Colour kOutput{90, 205, 120};
constexpr Colour kGain{240, 215, 80};

constexpr int kLeft = 70;       // room for the scale labels
constexpr int kRight = 20;
constexpr int kTop = 12;
constexpr int kTitleHeight = 26;
constexpr int kLaneHeight = 72;
constexpr int kLaneGap = 6;
constexpr int kTrackGap = 14;
constexpr int kAxisHeight = 34;
constexpr int kTextScale = 2;
constexpr double kTriggerFloorDb = -72.0;  // bottom of the trigger lane

int trackHeight() { return kTitleHeight + 4 * (kLaneHeight + kLaneGap) + kTrackGap; }

float louder(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

struct Lane {
    int top;
    int height;
    int bottom() const { return top + height - 1; }
    // y of a value in low .. high, low at the bottom.
    int y(double value, double low, double high) const {
        double t = std::clamp((value - low) / (high - low), 0.0, 1.0);
        return bottom() - int(std::lround(t * (height - 1)));
    }
};

void laneFrame(Image& image, const Lane& lane) { image.fill(kLeft, lane.top, kPlotColumns, lane.height, kLane); }

// Drawn over the lane's content, on a plate of its own so that it stays legible.
void laneLabel(Image& image, const Lane& lane, const std::string& label, Colour colour) {
    image.fill(kLeft + 2, lane.top + 2, Image::textWidth(label) + 6, 12, kBackground);
    image.text(kLeft + 5, lane.top + 4, label, colour);
}

void waveform(Image& image, const Lane& lane, const std::vector<PlotTrace::Column>& columns, bool output) {
    image.text(kLeft - 18, lane.top, "+1", kDimText);
    image.text(kLeft - 18, lane.bottom() - 7, "-1", kDimText);
    image.dottedRow(kLeft, kLeft + kPlotColumns - 1, lane.y(0.0, -1.0, 1.0), kGrid);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const PlotTrace::Column& c = columns[x];
        if (output ? !c.hasOutput : !c.hasInput)
            continue;
        const float lo = output ? c.outMin : c.inMin;
        const float hi = output ? c.outMax : c.inMax;
        image.column(kLeft + int(x), lane.y(lo, -1.0, 1.0), lane.y(hi, -1.0, 1.0), output ? kOutput : kInput);
    }
}

void triggerLane(Image& image, const Lane& lane, const PlotTrack& track) {
    image.text(kLeft - 42, lane.top, "0 dBFS", kDimText);
    image.text(kLeft - 30, lane.bottom() - 7, "-72", kDimText);
    const auto& columns = track.trace.columns();
    for (std::size_t x = 0; x < columns.size(); ++x) {
        if (!columns[x].hasInput || columns[x].trigger <= 0.0f)
            continue;
        const double db = toDbfs(columns[x].trigger);
        image.column(kLeft + int(x), lane.bottom(), lane.y(db, kTriggerFloorDb, 0.0), kTrigger);
    }
    const int y = lane.y(track.thresholdDbfs, kTriggerFloorDb, 0.0);
    image.row(kLeft, kLeft + kPlotColumns - 1, y, kThreshold);
    const int width = Image::textWidth(track.thresholdLabel);
    image.fill(kLeft + kPlotColumns - width - 10, y - 10, width + 6, 9, kLane);
    image.text(kLeft + kPlotColumns - width - 7, y - 9, track.thresholdLabel, kThreshold);
}

void gainLane(Image& image, const Lane& lane, const std::vector<PlotTrace::Column>& columns) {
    image.text(kLeft - 18, lane.top, "1", kDimText);
    image.text(kLeft - 18, lane.bottom() - 7, "0", kDimText);
    image.dottedRow(kLeft, kLeft + kPlotColumns - 1, lane.y(0.5, 0.0, 1.0), kGrid);
    int previous = -1;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const PlotTrace::Column& c = columns[x];
        // Columns whose input is (nearly) silent say nothing about the gain.
        if (!c.hasOutput || c.inSum <= 1e-9) {
            previous = -1;
            continue;
        }
        const int y = lane.y(std::min(1.0, c.outSum / c.inSum), 0.0, 1.0);
        image.column(kLeft + int(x), previous < 0 ? y : previous, y, kGain);
        image.pixel(kLeft + int(x), y + 1, kGain);
        previous = y;
    }
}

// Seconds between time-axis ticks: about ten ticks over the plot.
double tickStep(double seconds) {
    for (double step : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
        if (seconds / step <= 12.0)
            return step;
    return 1200.0;
}

void timeAxis(Image& image, int top, int bottom, long long framesPerColumn, int sampleRate) {
    const double secondsPerColumn = double(framesPerColumn) / sampleRate;
    const double span = secondsPerColumn * kPlotColumns;
    const double step = tickStep(span);
    for (int k = 0; k * step <= span + 1e-9; ++k) {
        const int x = kLeft + int(std::lround(k * step / secondsPerColumn));
        if (x >= kLeft + kPlotColumns)
            break;
        for (int y = top; y < bottom; y += 3)
            image.pixel(x, y, kGrid);
        image.column(x, bottom, bottom + 4, kDimText);
        char label[32];
        std::snprintf(label, sizeof label, step < 1.0 ? "%.2f" : "%.0f", k * step);
        image.text(x - Image::textWidth(label) / 2, bottom + 8, label, kText);
    }
    image.text(kLeft + kPlotColumns - Image::textWidth("seconds"), bottom + 20, "seconds", kDimText);
}

}  // namespace

PlotTrace::PlotTrace(long long frames, int columns) : framesPerColumn(frames), data(std::size_t(columns)) {}

PlotTrace::Column* PlotTrace::at(long long frame) {
    long long index = frame / framesPerColumn;
    return index >= 0 && index < (long long)data.size() ? &data[std::size_t(index)] : nullptr;
}

void PlotTrace::addInput(long long firstFrame, const float* left, const float* right, const float* triggerLeft,
                         const float* triggerRight, int n) {
    for (int i = 0; i < n; ++i) {
        Column* c = at(firstFrame + i);
        if (c == nullptr)
            continue;
        const float lo = std::min(left[i], right[i]);
        const float hi = std::max(left[i], right[i]);
        c->inMin = c->hasInput ? std::min(c->inMin, lo) : lo;
        c->inMax = c->hasInput ? std::max(c->inMax, hi) : hi;
        c->trigger = std::max(c->trigger, louder(triggerLeft[i], triggerRight[i]));
        c->hasInput = true;
    }
}

void PlotTrace::addOutput(long long firstFrame, const float* left, const float* right, const float* inLeft,
                          const float* inRight, int n) {
    for (int i = 0; i < n; ++i) {
        Column* c = at(firstFrame + i);
        if (c == nullptr)
            continue;
        const float lo = std::min(left[i], right[i]);
        const float hi = std::max(left[i], right[i]);
        c->outMin = c->hasOutput ? std::min(c->outMin, lo) : lo;
        c->outMax = c->hasOutput ? std::max(c->outMax, hi) : hi;
        c->outSum += louder(left[i], right[i]);
        c->inSum += louder(inLeft[i], inRight[i]);
        c->hasOutput = true;
    }
}

long long plotFramesPerColumn(long long frames) { return std::max(1LL, (frames + kPlotColumns - 1) / kPlotColumns); }

void writePlot(const std::string& path, const std::vector<PlotTrack>& tracks, long long framesPerColumn,
               int sampleRate) {
    const int height = kTop + int(tracks.size()) * trackHeight() + kAxisHeight;
    Image image(kLeft + kPlotColumns + kRight, height, kBackground);
    int y = kTop;
    for (const PlotTrack& track : tracks) {
        image.text(kLeft, y + 4, track.title, kText, kTextScale);
        y += kTitleHeight;
        const Lane input{y, kLaneHeight};
        const Lane trigger{input.top + kLaneHeight + kLaneGap, kLaneHeight};
        const Lane output{trigger.top + kLaneHeight + kLaneGap, kLaneHeight};
        const Lane gain{output.top + kLaneHeight + kLaneGap, kLaneHeight};
        for (const Lane& lane : {input, trigger, output, gain})
            laneFrame(image, lane);
        waveform(image, input, track.trace.columns(), false);
        triggerLane(image, trigger, track);
        waveform(image, output, track.trace.columns(), true);
        gainLane(image, gain, track.trace.columns());
        laneLabel(image, input, "input", kInput);
        laneLabel(image, trigger, track.triggerLabel, kTrigger);
        laneLabel(image, output, track.outputLabel, kOutput);
        laneLabel(image, gain, "gain, estimated: sum |out| / sum |in| per column (dotted: 0.5, -6 dB)", kGain);
        y = gain.top + kLaneHeight + kLaneGap + kTrackGap;
    }
    timeAxis(image, kTop, y - kTrackGap, framesPerColumn, sampleRate);
    image.writePng(path);
}
