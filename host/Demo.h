// The demo: a two-bar drum loop and a sustained pad, synthesised without any
// randomness from the clock, and three tracks that show the sync channels:
//   1. the drums, gated on their own trigger (the room noise between hits
//      goes, the hits stay);
//   2. the drums again, trigger filter "low" so that only the kick drum
//      triggers, muted with source "-----": its gate, Gate 2, still sends;
//   3. the pad, whose gate follows Gate 2 and so opens on every kick.
#pragma once

#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace demo {

constexpr int kSampleRate = 44100;
constexpr double kBeatSeconds = 0.5;  // 120 beats per minute; a kick on every beat
constexpr int kBeats = 8;             // two bars of four
constexpr double kSeconds = kBeats * kBeatSeconds;

// Names of the files the demo writes into its folder.
constexpr const char* kDrums = "drums.wav";
constexpr const char* kPad = "pad.wav";
constexpr const char* kDrumsGated = "drums-gated.wav";
constexpr const char* kKickTrigger = "kick-trigger.wav";
constexpr const char* kPadGated = "pad-gated.wav";
constexpr const char* kPlot = "demo.png";

}  // namespace demo

// Creates the folder if needed, writes the two input files, and returns the
// three tracks; `defaults` are the track options given on the command line.
std::vector<TrackOptions> prepareDemo(const std::string& folder, const TrackOptions& defaults);
