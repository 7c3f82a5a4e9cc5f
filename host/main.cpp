// hushwarden-render: gates audio files offline through the plug-in library,
// as a VST 2 host without a user interface.
#include <cstdio>
#include <exception>
#include <new>

#include "host/CommandLine.h"
#include "host/Demo.h"
#include "host/Interrupt.h"
#include "host/RenderError.h"
#include "host/Render.h"
#include "host/Summary.h"

#ifndef HW_VERSION
#define HW_VERSION "unknown"
#endif

namespace {

// Returns 0 once the work is done; failures leave as exceptions, which main turns into a message
// and an exit status.
int run(int argc, char** argv) {
    RunOptions options = parseCommandLine(argc, argv);
    std::vector<TrackOptions> tracks;
    switch (options.mode) {
    case RunMode::help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case RunMode::version:
        std::printf("hushwarden-render %s\n", HW_VERSION);
        return 0;
    case RunMode::demo:
        tracks = prepareDemo(options.demoFolder, options.defaults);
        // A demo run without a plot path still gets a plot, in the demo folder; a path given in
        // the options is kept.
        if (options.plotPath.empty())
            options.plotPath = options.demoFolder + "/" + demo::kPlot;
        break;
    case RunMode::render:
        tracks = options.tracks;
        break;
    }
    // Help and version have returned by now, so this is called only for runs that go on to render.
    catchInterrupts();
    const RenderResult result = render(options, tracks);
    if (!options.quiet) {
        printSummary(stdout, result.tracks);
        if (!options.plotPath.empty())
            std::printf("Plot  %s\n", options.plotPath.c_str());
        for (const std::string& path : result.editorPictures)
            std::printf("Editor  %s\n", path.c_str());
    }
    // Outside the quiet check, so a quiet run that asks for timing still prints it.
    if (options.timing)
        printTiming(stdout, result.timing);
    return 0;
}

}  // namespace

// The bad_alloc handler stands before the one for std::exception, its base class, which would
// otherwise catch it first. Messages go to stderr, apart from the reports on stdout.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const RenderError& e) {
        std::fprintf(stderr, "hushwarden-render: %s\n", e.what());
        if (e.kind() == ErrorKind::usage)
            std::fprintf(stderr, "Try 'hushwarden-render --help' for the options.\n");
        return e.exitStatus();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "hushwarden-render: out of memory\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hushwarden-render: %s\n", e.what());
        return 1;
    }
}
