// The renderer's command line and its --set and --program requests as a
// user might type them: any arguments, any names and values. Parsing either
// succeeds or throws the usage error; what it accepts converts back to text.
#include <cstdint>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/ParameterNames.h"
#include "core/PluginFacts.h"
#include "host/RenderError.h"

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments separated by zero bytes, after the program's name.
    std::vector<std::string> words{"hushwarden-render"};
    std::string word;
    for (std::size_t k = 0; k < size && words.size() < 64; ++k) {
        if (data[k] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(char(data[k]));
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);

    try {
        const RunOptions options = parseCommandLine(int(words.size()), argv.data());
        check(options.blockFrames > 0);
        check(options.mode != RunMode::render || !options.tracks.empty());
    } catch (const RenderError& e) {
        check(e.kind() == ErrorKind::usage);
    }

    // Every word as a --set request, with and without force, and as a
    // program request.
    const std::vector<std::string> programs{"Init",   "Snare",  "BD",     "Toms",  "Soft Gating -6 dB",
                                            "User 1", "User 2", "User 3", "User 4"};
    for (std::size_t k = 1; k < words.size(); ++k) {
        for (bool force : {false, true}) {
            try {
                const ParameterSetting s = parseSetting(words[k], force);
                check(s.index >= 0 && s.index < kNumParams);
                check(s.ownGate || !(s.raw > 0.0f && s.raw < 1.0f));
                check(!showParameter(s.index, s.raw, 0.0f).empty());
            } catch (const RenderError& e) {
                check(e.kind() == ErrorKind::usage);
            }
        }
        try {
            const int p = findProgram(words[k], programs);
            check(p >= 0 && p < int(programs.size()));
        } catch (const RenderError& e) {
            check(e.kind() == ErrorKind::usage);
        }
    }
    return 0;
}
