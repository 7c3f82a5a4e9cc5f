// The command line: one track per input file, each followed by its own
// options, and run options anywhere.
//
//   hushwarden-render IN -o OUT [--program P] [--set NAME=VALUE]... [IN2 -o OUT2 ...]...
//
// Track options given before the first input file apply to every track (as
// defaults that each track's own options follow).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TrackOptions {
    std::string input;
    std::string output;
    std::optional<std::string> program;
    std::vector<std::string> settings;  // NAME=VALUE, in the order given
    std::string format;                 // empty: from the output name or the input
    bool floatSamples = false;
};

enum class RunMode { render, demo, help, version };

struct RunOptions {
    RunMode mode = RunMode::render;
    std::string pluginPath;  // empty: the library beside the executable
    unsigned lookAheadMs = 0;
    int blockFrames = 512;
    bool rawLatency = false;
    bool force = false;
    bool quiet = false;
    bool timing = false;
    std::string plotPath;
    std::string editorPngPath;  // one track: this name; several: -N per track
    std::string demoFolder;
    TrackOptions defaults;  // track options before the first input
    std::vector<TrackOptions> tracks;
};

// Throws a usage error naming the problem.
RunOptions parseCommandLine(int argc, const char* const* argv);

std::string usageText();
