// Every way a run can be refused: the message names the problem, the exit
// status says whose mistake it was, and no output file or temporary remains.
#include <dlfcn.h>

#include <cmath>
#include <regex>

#include "tests/render/RenderRun.h"

namespace {

// The file a loaded library came from: here, one without any VST 2 entry point.
std::string libraryHolding(void* symbol) {
    // dladdr finds the loaded object whose mapped range contains the address, so the function
    // needs no library name in advance.
    Dl_info info{};
    // A zero return means that no loaded object holds the address, so it is tested before the name
    // is read. Either failure gives an empty string, which the caller's assertion stops on.
    return dladdr(symbol, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

}  // namespace

// The cases share one folder that is not emptied between them, so a file left by one case also
// fails the listing check of those after it. Each case runs the real binary through render().
TEST_F(RenderTest, BadRequestsFailWithAMessageAndLeaveNoFile) {
    writeAudio(dir / "in.wav", silence(1000));
    // Differs from in.wav in its sample rate alone, which is what the "different sample rates"
    // case needs.
    Audio other = silence(1000, 2, 48000);
    writeAudio(dir / "in48.wav", other);
    Audio three = silence(100, 3);
    writeAudio(dir / "three.wav", three);
    // Exists but does not decode, unlike missing.wav, which does not exist; it also stands in as a
    // --plugin file that is no library.
    std::ofstream(dir / "notes.txt") << "not audio\n";
    // std::cos is overloaded, so the static_cast picks the double version before its address can
    // be taken.
    const std::string noEntry = libraryHolding(reinterpret_cast<void*>(static_cast<double (*)(double)>(std::cos)));
    // An empty path would turn the last case into a test of an empty --plugin name.
    ASSERT_FALSE(noEntry.empty());
    // Taken once all inputs are written and before the first run; every case is compared with this
    // list.
    const std::vector<std::string> inputs = files();

    // The message is a fragment to be found in the error text, so two rows with the same arguments
    // can check two parts of one long message.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Relative names resolve in the files folder, where nobody creates "nowhere". The softgate row
    // can be checked by hand: 12 steps of 7.8125 are 93.75 and 13 are 101.5625, the neighbours of
    // 100. Rows with --force show refusals it does not lift. With two tracks, --editor-png x.wav
    // clashes through the numbered name x-2.wav.
    const std::vector<Case> cases = {
        {{"in.wav", "-o", "out.wav", "--bogus"}, 2, "unknown option --bogus"},
        {{"in.wav"}, 2, "in.wav: no output file"},
        {{"-o", "out.wav", "in.wav"}, 2, "give the input first"},
        {{"in.wav", "-o", "out.wav", "--set", "loudness=3"}, 2, "unknown parameter \"loudness\""},
        {{"in.wav", "-o", "out.wav", "--set", "threshold=-70"}, 2, "outside the editor's range -1 .. -60 dB"},
        {{"in.wav", "-o", "out.wav", "--set", "release=5"}, 2, "outside the editor's range 20 .. 900 ms"},
        {{"in.wav", "-o", "out.wav", "--set", "softgate=0.5"}, 2, "strictly between 0 and 1"},
        {{"in.wav", "-o", "out.wav", "--set", "hold=0.5", "--force"}, 2, "would arrive as 500"},
        {{"in.wav", "-o", "out.wav", "--set", "softgate=100"}, 2, "steps of 7.8125; nearest: 93.75 or 101.5625"},
        {{"in.wav", "-o", "out.wav", "--set", "attack=1.5"}, 2, "nearest: 1 ms or 2 ms"},
        {{"in.wav", "-o", "out.wav", "--set", "curve=cubic"}, 2, "expected linear, logarithmic or soft"},
        {{"in.wav", "-o", "out.wav", "--set", "filter=treble"}, 2, "expected all, high, mid or low"},
        {{"in.wav", "-o", "out.wav", "--set", "filter=1e30", "--force"}, 2, "expected all, high, mid or low"},
        {{"in.wav", "-o", "out.wav", "--set", "curve=-3e9", "--force"}, 2, "expected linear, logarithmic or soft"},
        {{"in.wav", "-o", "out.wav", "--look-ahead", "7"}, 2, "the editor offers 0, 5 and 10 ms"},
        {{"in.wav", "-o", "out.flac", "--float"}, 2, "FLAC files hold no 32-bit float samples"},
        {{"in.wav", "-o", "out.xyz"}, 2, "out.xyz: .xyz names no audio file type; known: wav, wave, aiff, aif"},
        {{"in.wav", "-o", "out.xyz"}, 2, "ogg, oga, opus, mp3, caf"},
        {{"in.wav", "-o", "out.wav", "--format", "xyz"}, 2, "unknown --format xyz; known: wav, wave, aiff"},
        {{"in.wav", "-o", "out.opus"},
         2,
         "Opus files take only 8000, 12000, 16000, 24000 or 48000 Hz; the input is at 44100"},
        {{"in.wav", "-o", "out.htk"}, 1, "cannot write out.htk as HTK (HMM Tool Kit) with 2 channels at 44100 Hz"},
        {{"in.wav", "-o", "out.wav", "--program", "Kick"}, 2, "no such program; the plug-in has 0 \"Init\""},
        {{"in.wav", "-o", "out.wav", "--set", "source=Gate 5"}, 2, "Gate 5, which no track of this run holds"},
        {{"in.wav", "-o", "a.wav", "in.wav", "-o", "b.wav", "--set", "gate=1"}, 2, "both hold Gate 1"},
        {{"missing.wav", "-o", "out.wav"}, 1, "cannot read missing.wav"},
        {{"notes.txt", "-o", "out.wav"}, 1, "cannot read notes.txt"},
        {{"three.wav", "-o", "out.wav"}, 1, "three.wav has 3 channels"},
        {{"in.wav", "-o", "a.wav", "in48.wav", "-o", "b.wav"}, 1, "different sample rates"},
        {{"in.wav", "-o", "nowhere/out.wav"}, 1, "cannot write nowhere/out.wav"},
        {{"in.wav", "-o", "out.wav", "--editor-png", "out.wav"}, 2, "--editor-png out.wav is also an audio file"},
        {{"in.wav", "-o", "x-2.wav", "in.wav", "-o", "b.wav", "--editor-png", "x.wav"},
         2,
         "--editor-png x-2.wav is also an audio file"},
        {{"in.wav", "-o", "out.wav", "--plot", "p.png", "--editor-png", "p.png"}, 2, "is also the --plot file"},
        {{"in.wav", "-o", "out.wav", "--editor-png="}, 2, "--editor-png needs a file name"},
        {{"in.wav", "-o", "out.wav", "--editor-png", "nowhere/e.png"}, 1, "cannot write nowhere/e.png"},
        {{"--plugin", "notes.txt", "in.wav", "-o", "out.wav"}, 1, "plug-in library notes.txt does not load"},
        {{"--plugin", "gone.so", "in.wav", "-o", "out.wav"}, 1, "plug-in library gone.so"},
        {{"--plugin", noEntry, "in.wav", "-o", "out.wav"}, 1, "has no VST 2 entry point"},
    };
    // The checks in the loop are EXPECTs, so one failing case does not hide the rest.
    for (const Case& c : cases) {
        std::string line;
        // Rebuilds the command line for the trace, which is what tells the table's rows apart in a
        // failure.
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        // The renderer's own plug-in comes first; a --plugin in the case wins.
        RunResult run = render(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // rfind with position 0 can match at the very start alone, which makes it a prefix test.
        EXPECT_EQ(run.err.rfind("hushwarden-render: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Comparing the whole sorted listing catches a leftover temporary whatever its name, and
        // an input that has vanished.
        EXPECT_EQ(files(), inputs);
    }
}

// render() puts its --plugin pair in front here too, so both options must be answered when they
// are not the first argument.
TEST_F(RenderTest, HelpAndVersionAnswerOnStandardOutput) {
    RunResult help = render({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: hushwarden-render [OPTIONS] IN -o OUT", 0), 0u) << help.out;
    RunResult version = render({"--version"});
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output: "hushwarden-render 1.2.3" and one newline pass, a
    // second line or a suffix does not.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("hushwarden-render [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}
