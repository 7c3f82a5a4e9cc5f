// One run: opens every track's files, creates one plug-in instance per
// track in the order given, sets programs and parameters, and gates all
// tracks side by side, block by block, each block through the tracks in
// order, so the sync channels between instances work as in a host. Every
// output appears only when the whole run has succeeded.
#pragma once

#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/Summary.h"

struct RenderResult {
    std::vector<TrackReport> tracks;
    RunTiming timing;
    std::vector<std::string> editorPictures;  // --editor-png files, by track
};

// Throws a RenderError naming the problem; nothing is left behind then.
RenderResult render(const RunOptions& run, const std::vector<TrackOptions>& tracks);
