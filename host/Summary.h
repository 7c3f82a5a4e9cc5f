// The end-of-run summary, one short block per track, and the timing report.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct TrackReport {
    int number = 0;  // 1 for the first track
    std::string input;
    std::string output;
    std::string outputFormat;
    std::string gate;  // "Gate 1", as the plug-in reports the number
    std::string program;
    std::vector<std::string> settings;  // "threshold -30 dB", read back from the plug-in
    long long inputFrames = 0;
    long long outputFrames = 0;
    int sampleRate = 0;
    int channels = 0;
    double peakIn = 0.0;  // amplitudes
    double peakOut = 0.0;
    double openShare = 0.0;  // NaN for a silent input
    int latency = 0;         // frames
    bool aligned = true;
};

struct RunTiming {
    bool measured = false;      // the times below are taken (--time)
    double audioSeconds = 0.0;  // length of the run's timeline
    int tracks = 0;
    double total = 0.0;     // wall-clock seconds of the render
    double plugin = 0.0;    // inside processReplacing
    double reading = 0.0;   // decoding input files
    double writing = 0.0;   // handing output frames over, on the render thread
    double encoding = 0.0;  // encoding and writing them, on the writer threads, in parallel
};

void printSummary(std::FILE* out, const std::vector<TrackReport>& tracks);
void printTiming(std::FILE* out, const RunTiming& timing);
