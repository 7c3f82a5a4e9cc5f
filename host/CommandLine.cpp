/*
 * Turns the command line into a RunOptions and builds the help text. One pass over the arguments
 * fills in the options as they come, with each input file opening a new track that later track
 * options change. Checks that depend on several options wait until the pass is over, so that order
 * does not matter to them. Mistakes are thrown as usage errors. The help takes its limits and
 * defaults from the same constants and default values the parser uses, so the two agree.
 */
#include "host/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <set>

#include "core/EditorPicture.h"
#include "core/LookAhead.h"
#include "core/PluginFacts.h"
#include "host/ParameterNames.h"
#include "host/RenderError.h"

namespace {

// Used both for the range check of --block-size and in the help text.
constexpr int kMaxBlockFrames = 8192;

// Walks the arguments, splitting "--name=value" into name and value.
class Arguments {
public:
    Arguments(int argc, const char* const* argv) : count(argc), values(argv) {}

    bool next() {
        if (position >= count)
            return false;
        current = values[position++];
        inlineValue.reset();
        // Only arguments with two dashes are split, and at the first equals sign: "--set=hold=120"
        // gives the name "--set" and the value "hold=120". A short option such as "-o=x" stays
        // whole and ends up as an unknown option.
        if (current.rfind("--", 0) == 0) {
            std::size_t equals = current.find('=');
            if (equals != std::string::npos) {
                inlineValue = current.substr(equals + 1);
                current = current.substr(0, equals);
            }
        }
        return true;
    }

    const std::string& argument() const { return current; }
    bool hasInlineValue() const { return inlineValue.has_value(); }

    // The value of the current option: the part after the equals sign, else the next argument,
    // which is consumed so that next() does not see it again. It is taken whatever it looks like,
    // even with a leading dash. Call it once per option, because a second call would swallow
    // another argument.
    std::string value() {
        if (inlineValue)
            return *inlineValue;
        if (position >= count)
            throw usageError(current + " needs a value");
        return values[position++];
    }

private:
    int count;
    const char* const* values;
    // Starts after argv[0], the program's name.
    int position = 1;
    std::string current;
    std::optional<std::string> inlineValue;
};

// Parses a decimal number within low .. high, both included. Callers choose bounds that fit their
// own type, so their casts from long lose nothing.
long wholeNumber(const std::string& option, const std::string& text, long low, long high) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for one.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtol then stops at the terminating zero and returns 0
    // as if all was well. Trailing characters are refused too: "12x" stops at the x.
    if (text.empty() || *end != 0 || errno != 0 || v < low || v > high)
        throw usageError(option + " " + text + ": expected a whole number " + std::to_string(low) + " .. " +
                         std::to_string(high));
    return v;
}

// The times of the editor's "Look Ahead" menu, "0, 5 <last> 10".
std::string lookAheadTimes(const char* last) {
    std::string text;
    const std::size_t count = std::size(kLookAheadTimes);
    // Each number brings its own separator: nothing before the first, the given word before the
    // last, a comma before those between.
    for (std::size_t k = 0; k < count; ++k)
        text += (k == 0           ? ""
                 : k + 1 == count ? std::string(" ") + last + " "
                                  : ", ") +
                std::to_string(kLookAheadTimes[k]);
    return text;
}

bool editorOffersLookAhead(unsigned ms) {
    for (std::uint32_t offered : kLookAheadTimes)
        if (offered == ms)
            return true;
    return false;
}

// The options that belong to a track rather than to the run. The branch chain in parseCommandLine
// ends in a plain else that handles --float, so an option added here needs a branch of its own
// there.
bool isTrackOption(const std::string& a) {
    return a == "-o" || a == "--output" || a == "--program" || a == "--set" || a == "--format" || a == "--float";
}

}  // namespace

RunOptions parseCommandLine(int argc, const char* const* argv) {
    RunOptions run;
    Arguments args(argc, argv);
    bool help = false;
    bool version = false;
    bool lookAheadGiven = false;
    while (args.next()) {
        const std::string a = args.argument();
        if (a == "-h" || a == "--help") {
            help = true;
        } else if (a == "-V" || a == "--version") {
            version = true;
        } else if (isTrackOption(a)) {
            // Before the first input file the options go to the defaults, afterwards to the newest
            // track. The reference is used only within this branch, before push_back can move the
            // tracks.
            TrackOptions& track = run.tracks.empty() ? run.defaults : run.tracks.back();
            const char* where = run.tracks.empty() ? "before any input file" : "twice for one track";
            if (a == "-o" || a == "--output") {
                if (run.tracks.empty())
                    throw usageError(a + " " + where + ": give the input first (IN -o OUT)");
                // A new track starts with an empty output, so a name already present means a
                // second -o for the same input.
                if (!track.output.empty())
                    throw usageError(a + " given " + where + " (" + track.input + ")");
                track.output = args.value();
                if (track.output.empty())
                    throw usageError(a + " needs a file name");
            } else if (a == "--program") {
                // A later --program replaces an earlier one, including one inherited from the
                // defaults.
                track.program = args.value();
            } else if (a == "--set") {
                // Settings accumulate instead: a track starts with those given before the first
                // input and appends its own, so both are kept in command line order.
                track.settings.push_back(args.value());
            } else if (a == "--format") {
                track.format = args.value();
            } else {
                if (args.hasInlineValue())
                    throw usageError("--float takes no value");
                track.floatSamples = true;
            }
        } else if (a == "--plugin") {
            run.pluginPath = args.value();
        } else if (a == "--look-ahead") {
            const std::string text = args.value();
            // Only the numeric range is checked here; whether the editor offers the time is
            // decided after the loop, because --force may still follow.
            run.lookAheadMs = unsigned(wholeNumber(a, text, 0, 1000));
            lookAheadGiven = true;
        } else if (a == "--block-size") {
            run.blockFrames = int(wholeNumber(a, args.value(), 1, kMaxBlockFrames));
        } else if (a == "--raw-latency" || a == "--force" || a == "--time" || a == "-q" || a == "--quiet") {
            if (args.hasInlineValue())
                throw usageError(a + " takes no value");
            if (a == "--raw-latency")
                run.rawLatency = true;
            else if (a == "--force")
                run.force = true;
            else if (a == "--time")
                run.timing = true;
            else
                run.quiet = true;
        } else if (a == "--plot") {
            run.plotPath = args.value();
        } else if (a == "--editor-png") {
            run.editorPngPath = args.value();
            if (run.editorPngPath.empty())
                throw usageError(a + " needs a file name");
        } else if (a == "--demo") {
            run.demoFolder = args.value();
            // The mode is set even for an empty folder name, which "--demo=" can produce and the
            // check after the loop refuses.
            run.mode = RunMode::demo;
        } else if (a.size() > 1 && a[0] == '-') {
            throw usageError("unknown option " + a + " (try --help)");
        } else {
            // A copy, so that options after this input change this track alone. The defaults are
            // final by now, since from the first track on nothing writes to them.
            TrackOptions track = run.defaults;
            track.input = a;
            track.output.clear();
            run.tracks.push_back(track);
        }
    }
    // Help wins over version, and both skip the checks below, so "--help" works without an input
    // file. Errors found during the pass are still reported first.
    if (help) {
        run.mode = RunMode::help;
        return run;
    }
    if (version) {
        run.mode = RunMode::version;
        return run;
    }
    if (lookAheadGiven && !run.force && !editorOffersLookAhead(run.lookAheadMs))
        throw usageError("--look-ahead " + std::to_string(run.lookAheadMs) + ": the editor offers " +
                         lookAheadTimes("and") + " ms (--force uses other times anyway)");
    // The demo needs no tracks, so it returns before the checks on inputs and outputs.
    if (run.mode == RunMode::demo) {
        if (!run.tracks.empty())
            throw usageError("--demo makes its own input files; give no input files with it");
        if (run.demoFolder.empty())
            throw usageError("--demo needs a folder");
        return run;
    }
    if (run.tracks.empty())
        throw usageError("no input file (try --help)");

    // Several tracks may read the same input, as in the help's example, but each needs an output
    // name of its own.
    std::set<std::string> outputs;
    for (const TrackOptions& track : run.tracks) {
        if (track.output.empty())
            throw usageError(track.input + ": no output file (-o FILE after the input)");
        if (track.output == track.input)
            throw usageError(track.input + ": the output would replace the input");
        // insert reports false in second when the name is already in the set.
        if (!outputs.insert(track.output).second)
            throw usageError(track.output + " is the output of more than one track");
        if (track.output == run.plotPath || track.input == run.plotPath)
            throw usageError("--plot " + run.plotPath + " is also an audio file of the run");
    }
    return run;
}

std::string usageText() {
    // A default-constructed RunOptions supplies the default values shown below, so changing one
    // there changes the help as well.
    const RunOptions defaults;
    // The text is cut wherever a computed value goes in. Every raw literal is joined to a
    // std::string, since two bare literals cannot be added with +.
    return R"(Usage: hushwarden-render [OPTIONS] IN -o OUT [TRACK OPTIONS] [IN2 -o OUT2 ...]
       hushwarden-render --demo DIR [OPTIONS]

Gates audio files offline through the Hushwarden VST 2 plug-in. Each input
file starts a track with its own plug-in instance; all tracks run side by
side, block by block in the order given, so a track can open to the rhythm
of an earlier track's gate. Track 1 holds Gate 1, track 2 Gate 2, and so on.

Track options (after an input file: that track; before the first: all tracks)
  -o, --output FILE   the gated file; required for every track
  --program P         program by number (0 .. )" +
           std::to_string(kNumPrograms - 1) + R"() or name, e.g. Snare or
                      "Soft Gating -6 dB"; applied before the track's --set
  --set NAME=VALUE    a parameter in the units the editor shows, applied in
                      the order given:
)" + settingsHelp() +
           R"(  --format TYPE       wav, aiff, flac, ogg, opus, mp3, caf, w64 or any other
                      type libsndfile writes (an unknown name lists them all);
                      default: from the output name's extension, which must
                      name a type, else the input's type; the input's sample
                      encoding where the type holds it, else 24-bit PCM
  --float             32-bit float samples (WAV or AIFF)

Options
  --look-ahead MS     )" +
           lookAheadTimes("or") + " ms (default " + std::to_string(defaults.lookAheadMs) +
           R"(); opens the gate before the sound
  --raw-latency       keep the plug-in's delayed stream (longer by the latency)
                      instead of lining the output up with the input
  --block-size N      frames per processing block, 1 .. )" +
           std::to_string(kMaxBlockFrames) + " (default " + std::to_string(defaults.blockFrames) + R"()
  --plot FILE.png     input, trigger, output and gain of every track over time
  --editor-png FILE.png
                      the editor window as the plug-in draws it after the
                      run: the wave view advanced every )" +
           std::to_string(int(kEditorTickSeconds * 1000.0)) +
           R"( ms of audio as in
                      an open editor, and the gate state; with several tracks
                      one file each, FILE-1.png, FILE-2.png, ...
  --plugin PATH       the plug-in library (default: hushwarden.so beside this
                      program, else ../lib/vst/hushwarden.so from its folder,
                      where the package installs it)
  --force             send values outside the editor's ranges as they are
  --time              time spent in the plug-in against time spent on files
  -q, --quiet         no progress bar and no summary
  --demo DIR          synthesise a drum loop and a pad, gate the pad to the
                      drums, and write the files and a plot into DIR
  -h, --help          this text
  -V, --version       the version

Example: gate a pad to the kick of a drum track, the second drum instance
muted and used only as the trigger:
  hushwarden-render drums.wav -o drums-gated.wav --program BD \
      drums.wav -o kick.wav --set filter=low --set source=none \
      pad.wav -o pad-gated.wav --set source="Gate 2" --set hold=120

Exit status: 0 done, 1 a file or the plug-in failed, 2 a mistake on the
command line. Nothing is left half written when a run fails.
)";
}
