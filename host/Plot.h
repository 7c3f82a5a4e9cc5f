// The picture --plot writes: for every track, stacked on one shared time
// axis, four lanes: the input, the trigger level against the threshold, the
// output, and the gain, estimated from output against input.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/PlotFont.h"
#include "host/PlotLayout.h"

// Per-column extremes of one track, gathered block by block while it renders.
class PlotTrace {
public:
    struct Column {
        float inMin = 0, inMax = 0;
        float trigger = 0;  // peak |trigger| of the louder channel
        float outMin = 0, outMax = 0;
        double outSum = 0, inSum = 0;  // sums of |out| and |in it came from|, louder channel
        bool hasInput = false, hasOutput = false;
    };

    PlotTrace(long long framesPerColumn, int columns);

    // n input frames from firstFrame on, with their trigger signal.
    void addInput(long long firstFrame, const float* left, const float* right, const float* triggerLeft,
                  const float* triggerRight, int n);
    // n output frames from firstFrame on, with the input frames they came from.
    void addOutput(long long firstFrame, const float* left, const float* right, const float* inLeft,
                   const float* inRight, int n);

    const std::vector<Column>& columns() const { return data; }

private:
    Column* at(long long frame);

    long long framesPerColumn;
    std::vector<Column> data;
};

struct PlotTrack {
    explicit PlotTrack(PlotTrace columns) : trace(std::move(columns)) {}

    std::string title;         // track, files, gate
    std::string triggerLabel;  // what the trigger lane shows
    std::string outputLabel;
    double thresholdDbfs = 0;  // the threshold as a level
    std::string thresholdLabel;
    PlotTrace trace;
};

// The number of columns a plot spreads its time axis over.
constexpr int kPlotColumns = plotLayout::kColumns;

// Frames per column for a run whose longest file has `frames` frames.
long long plotFramesPerColumn(long long frames);

// Draws the tracks and writes a PNG file to path; throws, naming `name`,
// when it cannot be written.
void writePlot(const std::string& path, const std::string& name, const PlotFont& font,
               const std::vector<PlotTrack>& tracks, long long framesPerColumn, int sampleRate);
