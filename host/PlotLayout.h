// Where the plot puts things and in which colours: the picture's margins,
// the four lanes of each track, their scales. Shared by the drawing code
// and the tests that look at the picture.
#pragma once

#include <algorithm>

namespace plotLayout {

struct Colour {
    int r, g, b;
};

constexpr Colour kBackground{18, 20, 24};
constexpr Colour kLane{28, 31, 37};
constexpr Colour kGrid{58, 63, 72};
constexpr Colour kText{215, 220, 228};
constexpr Colour kDimText{140, 146, 158};
constexpr Colour kInput{120, 155, 210};
constexpr Colour kTrigger{235, 150, 60};
constexpr Colour kThreshold{240, 70, 70};
constexpr Colour kOutput{90, 205, 120};
constexpr Colour kGain{240, 215, 80};

// The number of columns the time axis spreads over, one pixel each.
constexpr int kColumns = 1100;

constexpr int kLeft = 104;  // room for the scale labels
constexpr int kRight = 24;
constexpr int kTop = 8;
constexpr int kLegendHeight = 30;
constexpr int kTitleHeight = 28;
constexpr int kLaneHeight = 84;
constexpr int kLaneGap = 8;
constexpr int kTrackGap = 14;
constexpr int kAxisHeight = 44;
constexpr double kLanePad = 3.0;           // between a lane's edge and its full-scale line
constexpr double kTriggerFloorDb = -72.0;  // bottom of the trigger lane

// The lanes of a track, top to bottom.
enum class LaneRow { input, trigger, output, gain };
constexpr int kLanes = 4;

constexpr int trackHeight() { return kTitleHeight + kLanes * (kLaneHeight + kLaneGap) + kTrackGap; }
constexpr int width() { return kLeft + kColumns + kRight; }
constexpr int height(int tracks) { return kTop + kLegendHeight + tracks * trackHeight() + kAxisHeight; }

// The top row of a lane of track `track` (0 for the first).
constexpr int laneTop(int track, LaneRow lane) {
    return kTop + kLegendHeight + track * trackHeight() + kTitleHeight + int(lane) * (kLaneHeight + kLaneGap);
}

// y of a value in low .. high in the lane starting at row top, low at the bottom.
constexpr double valueY(int top, double value, double low, double high) {
    const double t = std::clamp((value - low) / (high - low), 0.0, 1.0);
    return top + kLaneHeight - kLanePad - t * (kLaneHeight - 2 * kLanePad);
}

}  // namespace plotLayout
