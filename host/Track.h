// One track of a run: its input and output files, its plug-in instance, and
// what is measured while it renders. The run drives every track one block
// at a time (renderBlock), the tracks in order within each block.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AudioFile.h"
#include "host/CommandLine.h"
#include "host/DelayedCopy.h"
#include "host/EditorCapture.h"
#include "host/ParameterNames.h"
#include "host/Plot.h"
#include "host/PluginHost.h"
#include "host/Summary.h"
#include "host/TrackMeter.h"
#include "host/TriggerView.h"

struct Track {
    const TrackOptions* options = nullptr;
    int number = 0;  // 1 for the first track
    std::vector<ParameterSetting> settings;
    std::unique_ptr<AudioReader> reader;
    int outputFormat = 0;
    std::unique_ptr<AudioWriter> writer;
    std::unique_ptr<PluginInstance> instance;
    float gate = 0.0f;        // the gate number the instance holds
    int latency = 0;          // reported by the instance, frames
    bool rawLatency = false;  // keep the delayed stream as it is
    long long inputFrames = 0;
    long long outputFrames = 0;
    long long framesRead = 0;

    std::string name() const { return "track " + std::to_string(number) + " (" + options->input + ")"; }

    // Once the instance is set up and resumed: reads the latency and makes
    // the buffers for blocks of up to blockFrames.
    void prepare(bool keepRawLatency, int blockFrames);
    // The stream's length: the input and, flushed with silence, the latency.
    long long timeline() const { return inputFrames + latency; }

    // Reads up to `frames` input frames (silence after the file's end), gates
    // them, and writes the output frames that fall inside the output file.
    void renderBlock(long long position, int frames, RunTiming& timing);

    TrackMeter meter;
    std::optional<TriggerView> triggerView;
    std::optional<PlotTrack> plot;
    // With --editor-png; goes before the instance it speaks to.
    std::unique_ptr<EditorCapture> editor;

private:
    enum Buffer { inLeft, inRight, outLeft, outRight, refLeft, refRight, triggerLeft, triggerRight, bufferCount };
    float* buffer(Buffer b) { return buffers[b].data(); }

    std::vector<float> buffers[bufferCount];
    std::unique_ptr<DelayedCopy> reference;
};
