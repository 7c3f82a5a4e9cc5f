// What the summary reports about a track, measured from the audio that goes
// into the plug-in and comes out of it.
//
// The gate counts as open on an output frame when the output is attenuated
// by less than 6 dB against the input frame it came from: the louder
// channel's |out| is more than half the louder channel's |in| (in being the
// input delayed by the latency, i.e. the frame the plug-in gated). Frames
// whose input is silent (exactly 0 in both channels) are not counted, so
// the share is the share of the sounding time.
#pragma once

#include <cmath>

class TrackMeter {
public:
    void input(const float* left, const float* right, int n);
    // out and the input frames they came from, n frames each.
    void output(const float* left, const float* right, const float* inLeft, const float* inRight, int n);

    double inputPeak() const { return peakIn; }
    double outputPeak() const { return peakOut; }
    // 0 .. 1, or NaN when no input frame sounds.
    double openShare() const { return sounding > 0 ? double(open) / double(sounding) : std::nan(""); }

private:
    double peakIn = 0.0;
    double peakOut = 0.0;
    long long open = 0;
    long long sounding = 0;
};

// 20 log10 of an amplitude; -inf for 0.
double toDbfs(double amplitude);
