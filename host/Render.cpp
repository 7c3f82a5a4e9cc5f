/*
 * Takes a run through fixed phases that share one Run: set up, start, process, finish, commit,
 * report. Setting up opens the files and readies the plug-in instances, then the stream goes
 * through the tracks in blocks of equal position and length. Files are completed under temporary
 * names first and renamed in a separate pass, so an error in an earlier phase leaves as an
 * exception before the first rename. The order of the phases matters, since each relies on what
 * the previous ones stored in the tracks.
 */
#include "host/Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/Parameters.h"
#include "host/Interrupt.h"
#include "host/LookAheadSetting.h"
#include "host/OutputFormat.h"
#include "host/PendingFile.h"
#include "host/Progress.h"
#include "host/RenderError.h"
#include "host/Stopwatch.h"
#include "host/Track.h"

namespace {

constexpr float kSourceNone = float(kTriggerSourceNone);

void note(const RunOptions& run, const std::string& text) {
    if (!run.quiet)
        std::fprintf(stderr, "hushwarden-render: note: %s\n", text.c_str());
}

// Every --set is checked before any file is touched.
void readSettings(const RunOptions& run, std::vector<Track>& tracks, const std::vector<TrackOptions>& options) {
    // Each track keeps a pointer into `options`, so that vector must outlive the tracks and not be
    // resized. `tracks` must already have one entry per option set; numbers start at 1, as
    // messages and reports show them.
    for (std::size_t k = 0; k < options.size(); ++k) {
        tracks[k].options = &options[k];
        tracks[k].number = int(k) + 1;
        for (const std::string& s : options[k].settings) {
            tracks[k].settings.push_back(parseSetting(s, run.force));
            if (!tracks[k].settings.back().note.empty())
                note(run, tracks[k].settings.back().note);
        }
    }
}

// Inputs first, then outputs, which start as temporary files.
void openFiles(std::vector<Track>& tracks) {
    for (Track& t : tracks) {
        t.reader = std::make_unique<AudioReader>(t.options->input);
        t.inputFrames = t.reader->frames();
        // The overload with an error code answers false when the output does not exist yet, where
        // the other would throw. Comparing the files rather than their names also catches a link
        // to the input.
        std::error_code error;
        if (std::filesystem::equivalent(t.options->input, t.options->output, error))
            throw usageError(t.options->output + ": the output would replace the input " + t.options->input);
    }
    // Needs at least one track. The first track's rate stands for the whole run, because a single
    // block position in frames is used for all of them.
    const Track& first = tracks.front();
    for (const Track& t : tracks)
        if (t.reader->sampleRate() != first.reader->sampleRate())
            throw RenderError("the tracks have different sample rates: " + first.options->input + " " +
                              std::to_string(first.reader->sampleRate()) + " Hz, " + t.options->input + " " +
                              std::to_string(t.reader->sampleRate()) + " Hz");
    const int rate = first.reader->sampleRate();
    // A loop of its own, so a format that is refused for a later track stops the run before the
    // first writer is created.
    for (Track& t : tracks)
        t.outputFormat = chooseOutputFormat(t.reader->format(), t.options->format, t.options->output,
                                            t.options->floatSamples, t.reader->channels(), rate);
    for (Track& t : tracks)
        t.writer = std::make_unique<AudioWriter>(t.options->output, t.outputFormat, t.reader->channels(), rate,
                                                 t.inputFrames);
}

// One instance per track, in the order given, all reading the run's
// look-ahead time as they are created.
void createInstances(const RunOptions& run, const PluginLibrary& library, std::vector<Track>& tracks) {
    LookAheadSetting lookAhead(run.lookAheadMs);
    for (Track& t : tracks)
        t.instance = std::make_unique<PluginInstance>(library, float(t.reader->sampleRate()), run.blockFrames,
                                                      !run.force);
    // Restored after the loop, not inside it: the second and later instances need the setting as
    // much as the first.
    lookAhead.restore();
}

// The program first, then every --set in order; a source of "internal"
// names the gate the track holds once all its settings are in.
void applySettings(Track& t) {
    PluginInstance& plugin = *t.instance;
    if (t.options->program)
        plugin.selectProgram(findProgram(*t.options->program, plugin.programNames()));
    // "internal" is resolved twice because a later setting may change the gate number. With the
    // source set to internal while the gate is 1, then the gate set to 3, the loop stores source 1
    // and the step after it corrects that to 3. An explicit source given after "internal" clears
    // the flag and stays as given.
    bool internalLast = false;
    for (const ParameterSetting& s : t.settings) {
        plugin.setParameter(s.index, s.ownGate ? plugin.parameter(paramGateNumber) : s.raw);
        if (s.index == paramTriggerSource)
            internalLast = s.ownGate;
    }
    if (internalLast)
        plugin.setParameter(paramTriggerSource, plugin.parameter(paramGateNumber));
}

// Every gate followed must be held by a track of this run, and no two
// tracks may hold the same gate, unless the user insists.
void checkGates(const RunOptions& run, std::vector<Track>& tracks) {
    // Gates are read back from the instances, so a number that came from the program counts just
    // like one from --set. The list of held gates is collected for the error message below.
    std::string held;
    for (Track& t : tracks) {
        t.gate = t.instance->parameter(paramGateNumber);
        held += (held.empty() ? "" : ", ") + gateName(t.gate);
    }
    // With j below k each pair is compared once, and the message names the earlier track first.
    for (std::size_t k = 0; k < tracks.size() && !run.force; ++k)
        for (std::size_t j = 0; j < k; ++j)
            if (tracks[j].gate == tracks[k].gate)
                throw usageError(tracks[j].name() + " and " + tracks[k].name() + " both hold " +
                                 gateName(tracks[k].gate) + " (--force runs them anyway)");
    for (const Track& t : tracks) {
        const float source = t.instance->parameter(paramTriggerSource);
        // A track that follows its own gate, or no source, needs no sender.
        if (source == t.gate || source == kSourceNone)
            continue;
        // Finds the first track holding the gate; when --force lets two tracks hold it, the later
        // one is not considered here.
        const auto sender = std::find_if(tracks.begin(), tracks.end(),
                                         [&](const Track& s) { return s.gate == source; });
        if (sender == tracks.end() && !run.force)
            throw usageError(t.name() + " follows " + gateName(source) + ", which no track of this run holds (" + held +
                             ")");
        // Blocks go through the tracks in order, so when track 1 follows track 2, track 1 has
        // already rendered a block by the time track 2 sends that block's events.
        if (sender != tracks.end() && sender->number > t.number)
            note(run, t.name() + " follows " + gateName(source) + " of a later track; its trigger events " +
                          "arrive one block later than from an earlier track");
    }
}

// The --editor-png file of every track, none of them a file the run
// already reads or writes.
std::vector<std::string> editorPicturePaths(const RunOptions& run, const std::vector<TrackOptions>& options) {
    std::vector<std::string> paths;
    if (run.editorPngPath.empty())
        return paths;
    // Compares the paths as text after normalising them, which works before the files exist:
    // "./a/../x.png" and "x.png" count as the same.
    auto same = [](const std::string& a, const std::string& b) {
        return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
    };
    for (std::size_t k = 0; k < options.size(); ++k) {
        // Gets the track number and the track count, so that the path can differ from track to
        // track. The result is in track order, which setUp relies on when it pairs paths with
        // instances.
        const std::string path = editorPicturePath(run.editorPngPath, int(k) + 1, int(options.size()));
        for (const TrackOptions& t : options)
            if (same(path, t.input) || same(path, t.output))
                throw usageError("--editor-png " + path + " is also an audio file of the run");
        if (!run.plotPath.empty() && same(path, run.plotPath))
            throw usageError("--editor-png " + path + " is also the --plot file");
        paths.push_back(path);
    }
    return paths;
}

// Asks the instance instead of repeating the --set values, so the report shows what the program
// and the settings left in force together.
std::vector<std::string> readBackSettings(PluginInstance& plugin, float gate) {
    std::vector<std::string> shown;
    for (int index : {paramThreshold, paramAttack, paramHold, paramRelease, paramReleaseCurve, paramSoftgate,
                      paramTriggerFilter, paramTriggerSource})
        shown.push_back(std::string(parameterTable[index].name) + " " +
                        showParameter(index, plugin.parameter(index), gate));
    return shown;
}

std::string fileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the trigger view, the latency and the gate from the track, so it must run after checkGates
// has stored the gate and after prepare().
PlotTrack makePlotTrack(Track& t, long long framesPerColumn) {
    PlotTrack plot(PlotTrace(framesPerColumn, kPlotColumns));
    const float source = t.instance->parameter(paramTriggerSource);
    const float threshold = t.instance->parameter(paramThreshold);
    plot.title = "Track " + std::to_string(t.number) + "  " + fileName(t.options->input) + " \u2192 " +
                 fileName(t.options->output) + "   " + gateName(t.gate);
    const std::string trigger = "trigger level of the own input, " + t.triggerView->description() +
                                " (display copy computed by the renderer)";
    // The own gate is tested first, then no source; whatever remains is another gate's number. The
    // label matters because the plotted trigger level is the track's own input even when a
    // different gate decides the opening.
    if (source == t.gate)
        plot.triggerLabel = trigger + "; the gate opens above the threshold";
    else if (source == kSourceNone)
        plot.triggerLabel = trigger + "; sent to other gates, own gate held at its floor (source -----)";
    else
        plot.triggerLabel = trigger + "; sent to other gates, this gate follows " + gateName(source);
    plot.outputLabel = t.rawLatency && t.latency > 0
                           ? "output as written, " + std::to_string(t.latency) + " frames late (--raw-latency)"
                           : "output";
    plot.thresholdDbfs = thresholdToDbfs(threshold);
    plot.thresholdLabel = "threshold " + showParameter(paramThreshold, threshold, t.gate);
    return plot;
}

// Called before the first block, so peaks and the open share are left for completeReports to fill
// in.
TrackReport report(Track& t) {
    TrackReport r;
    r.number = t.number;
    r.input = t.options->input;
    r.output = t.options->output;
    r.outputFormat = describeFormat(t.outputFormat);
    r.gate = gateName(t.gate);
    r.program = std::to_string(t.instance->currentProgram()) + " \"" + t.instance->currentProgramName() + "\"";
    r.settings = readBackSettings(*t.instance, t.gate);
    r.inputFrames = t.inputFrames;
    r.outputFrames = t.outputFrames;
    r.sampleRate = t.reader->sampleRate();
    r.channels = t.reader->channels();
    r.latency = t.latency;
    r.aligned = !t.rawLatency;
    return r;
}

// What one run holds from setting up to committing. The library comes
// before the tracks, so that their instances close before it is unloaded.
struct Run {
    // A reference: the caller's options must outlive the run.
    const RunOptions& options;
    std::unique_ptr<PluginLibrary> library;
    std::optional<PendingFile> plotFile;
    std::optional<PlotFont> plotFont;
    std::vector<Track> tracks;
    long long timeline = 0;         // frames the stream runs for, latency included
    long long framesPerColumn = 1;  // of the plot
    RunTiming timing;

    // The tracks are created empty at their final count, so the phases fill them by index and
    // pointers to them stay valid.
    Run(const RunOptions& run, std::size_t trackCount) : options(run), tracks(trackCount) {
        timing.measured = run.timing;
    }
    int sampleRate() const { return tracks.front().reader->sampleRate(); }
};

// Everything checked and opened before the first block: the settings, the
// files, the plug-in, one instance per track with its program and
// parameters, the gates, and the editor captures.
void setUp(Run& r, const std::vector<TrackOptions>& options) {
    // Settings and picture paths are checked as text first, so a mistake there ends the run before
    // a file is opened.
    readSettings(r.options, r.tracks, options);
    const std::vector<std::string> editorPaths = editorPicturePaths(r.options, options);
    openFiles(r.tracks);
    if (!r.options.plotPath.empty()) {
        r.plotFile.emplace(r.options.plotPath);
        r.plotFont.emplace();
    }
    r.library = std::make_unique<PluginLibrary>(r.options.pluginPath.empty() ? defaultPluginPath()
                                                                             : r.options.pluginPath);
    createInstances(r.options, *r.library, r.tracks);
    // All tracks get their settings before the gates are checked, since a track may follow the
    // gate of a later one.
    for (Track& t : r.tracks)
        applySettings(t);
    checkGates(r.options, r.tracks);
    // The path list is either empty or has one entry per track, so without --editor-png no capture
    // is created.
    for (std::size_t k = 0; k < editorPaths.size(); ++k)
        r.tracks[k].editor = std::make_unique<EditorCapture>(*r.tracks[k].instance, editorPaths[k],
                                                             r.tracks[k].reader->sampleRate(), r.library->path());
}

// Resumes every instance and sizes the stream and the plot by the longest
// track; returns each track's report as it stands before the first block.
std::vector<TrackReport> start(Run& r) {
    // Two passes are needed: the frames per plot column depend on the longest file of the run,
    // which is known only when every track has been prepared. All plots then share one time scale.
    long long longestFile = 0;
    for (Track& t : r.tracks) {
        t.instance->resume();
        t.prepare(r.options.rawLatency, r.options.blockFrames);
        r.timeline = std::max(r.timeline, t.timeline());
        longestFile = std::max({longestFile, t.inputFrames, t.outputFrames});
    }
    r.framesPerColumn = plotFramesPerColumn(longestFile);
    std::vector<TrackReport> reports;
    for (Track& t : r.tracks) {
        if (r.plotFile)
            t.plot = makePlotTrack(t, r.framesPerColumn);
        reports.push_back(report(t));
    }
    return reports;
}

// The stream, block by block, each block through the tracks in order.
void process(Run& r) {
    Progress progress(r.timeline, r.sampleRate(), !r.options.quiet);
    for (long long position = 0; position < r.timeline; position += r.options.blockFrames) {
        if (interrupted())
            throw RenderError("interrupted; the outputs were not written");
        // The last block is cut to what is left: a timeline of 1000 frames in blocks of 512 gives
        // 512, then 488. Shorter tracks are still called up to the end of the longest timeline.
        const int n = int(std::min<long long>(r.options.blockFrames, r.timeline - position));
        for (Track& t : r.tracks)
            t.renderBlock(position, n, r.timing);
        // A second loop, so that each editor advances to the block's end only after every track
        // has rendered the block.
        for (Track& t : r.tracks)
            if (t.editor)
                t.editor->advance(position + n);
        progress.update(position + n);
    }
    // Wipes the bar before anything else is printed; when an exception skips this line, the
    // destructor does it.
    progress.finish();
}

// Completes every file under its temporary name: the audio, the plot, the
// editor pictures. Any of them may still fail here.
void finish(Run& r) {
    for (Track& t : r.tracks) {
        {
            // The inner braces end this stopwatch before the next statement, so `writing` gets
            // just the time the render thread spent in finish(). The writer's own total is read
            // afterwards, once its work is complete.
            Stopwatch watch(r.timing.writing);
            t.writer->finish();
        }
        r.timing.encoding += t.writer->writingSeconds();
    }
    if (r.plotFile) {
        std::vector<PlotTrack> plots;
        // Moves the plots out of the tracks, which must not be used for plotting after this.
        for (Track& t : r.tracks)
            plots.push_back(std::move(*t.plot));
        writePlot(r.plotFile->temporaryPath(), r.plotFile->path(), *r.plotFont, plots, r.framesPerColumn,
                  r.sampleRate());
    }
    for (Track& t : r.tracks)
        if (t.editor)
            t.editor->write();
}

// Moves every finished file to its name; returns the editor pictures.
std::vector<std::string> commit(Run& r) {
    // Reached only when finish() has returned, so every file is complete before the first one is
    // renamed.
    for (Track& t : r.tracks)
        t.writer->commit();
    if (r.plotFile)
        r.plotFile->commit();
    std::vector<std::string> pictures;
    for (Track& t : r.tracks)
        if (t.editor) {
            t.editor->commit();
            pictures.push_back(t.editor->path());
        }
    return pictures;
}

// The reports completed with what was measured while rendering, and the
// run's timing.
void completeReports(const Run& r, RenderResult& result, std::chrono::steady_clock::time_point started) {
    // Expects the reports from start(), one per track in the same order.
    long long longestInput = 0;
    for (std::size_t k = 0; k < r.tracks.size(); ++k) {
        const Track& t = r.tracks[k];
        TrackReport& report = result.tracks[k];
        report.inputFrames = t.inputFrames;
        report.outputFrames = t.outputFrames;
        report.peakIn = t.meter.inputPeak();
        report.peakOut = t.meter.outputPeak();
        report.openShare = t.meter.openShare();
        longestInput = std::max(longestInput, t.inputFrames);
    }
    // Copies the whole record, so the three fields below must be set after it or they would be
    // overwritten.
    result.timing = r.timing;
    result.timing.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.timing.tracks = int(r.tracks.size());
    // The tracks run side by side, so the longest input counts and not the sum: inputs of 10 s and
    // 4 s make 10 s of audio.
    result.timing.audioSeconds = double(longestInput) / r.sampleRate();
}

}  // namespace

RenderResult render(const RunOptions& options, const std::vector<TrackOptions>& trackOptions) {
    // Taken before setting up and read again after committing, so the total includes loading the
    // plug-in and renaming the files.
    const auto started = std::chrono::steady_clock::now();
    Run run(options, trackOptions.size());
    setUp(run, trackOptions);
    RenderResult result;
    result.tracks = start(run);
    process(run);
    finish(run);
    result.editorPictures = commit(run);
    completeReports(run, result, started);
    return result;
}
