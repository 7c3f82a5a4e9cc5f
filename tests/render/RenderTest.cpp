// End-to-end runs of hushwarden-render on small generated files.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/Parameters.h"
#include "effect/GateEffectEdit.h"
#include "host/Demo.h"
#include "tests/render/RenderRun.h"

namespace {

// A fixed-seed noise source for test signals.
class Noise {
public:
    // A 64-bit linear congruential step that wraps modulo 2^64. The top 24 bits, 0 to 2^24 - 1,
    // are scaled to -1 up to but not including 1: 2^23 gives 0. Values of 24 bits survive the
    // conversion to float exactly.
    float next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return float(double(state >> 40) / double(1ULL << 24) * 2.0 - 1.0);
    }

private:
    // Each Noise object starts here, so a test's signal is the same on every run.
    std::uint64_t state = 12345;
};

// Counts samples, not frames: a stereo impulse of one frame counts as 2.
long long countNonZero(const Audio& a) {
    return std::count_if(a.samples.begin(), a.samples.end(), [](float s) { return s != 0.0f; });
}

}  // namespace

// Runs digital silence through several containers, sample types, channel counts and rates, and
// expects exact zeros back, from the Vorbis file too. The look-ahead is on, so the unchanged
// length also shows that its delay is taken out again.
TEST_F(RenderTest, SilentFilesComeOutSilentInTheirOwnFormat) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int sampleRate;
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"float-mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000},
        {"pcm24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 96000},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Audio in = silence(20000, c.channels, c.sampleRate);
        in.format = c.format;
        writeAudio(dir / c.name, in);
        // The prefix keeps the extension, from which the output takes its type, and keeps the
        // input from being the output.
        const std::string out = std::string("out-") + c.name;
        RunResult run = render({c.name, "-o", out, "--look-ahead", "5", "--set", "softgate=0"});
        // Fatal, since without an output file the checks below would only add noise.
        ASSERT_EQ(run.status, 0) << run.err;
        Audio result = readAudio(dir / out);
        EXPECT_EQ(result.format, c.format);
        EXPECT_EQ(result.channels, c.channels);
        EXPECT_EQ(result.sampleRate, c.sampleRate);
        EXPECT_EQ(result.frames(), in.frames());
        EXPECT_EQ(countNonZero(result), 0);
    }
}

// The output's type comes from its name (or --format), in any type the
// library writes; a lossy input written to a PCM file takes 24-bit PCM, a
// codec written back into its own type stays, and every file reads back
// with the sound it was given.
TEST_F(RenderTest, OutputTypeFollowsTheNameAndLossyInputsTake24BitPcm) {
    // The first entry of output is the file name: it goes into the arguments, is looked for in the
    // summary and is the file read back.
    struct Case {
        const char* input;
        int inputFormat;
        int sampleRate;
        std::vector<std::string> output;  // -o NAME and any --format
        int format;                       // as read back
        const char* shown;                // in the summary
    };
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const int opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const int pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Two rows turn on the difference between name and codec: an Opus input written to out.ogg
    // stays Opus, while out.opus with --format ogg becomes Vorbis, because the option outranks the
    // extension.
    const Case cases[] = {
        {"in.mp3", mp3, 44100, {"out.wav"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAV, 24-bit PCM"},
        {"in.mp3", mp3, 44100, {"out.mp3"}, mp3, "MPEG audio, Layer III (MP3)"},
        {"in.wav", pcm16, 44100, {"out.mp3"}, mp3, "MPEG audio, Layer III (MP3)"},
        {"in.wav", pcm16, 48000, {"out.opus"}, opus, "Ogg, Opus"},
        {"in.opus", opus, 48000, {"out.aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF, 24-bit PCM"},
        {"in.opus", opus, 48000, {"out.ogg"}, opus, "Ogg, Opus"},
        {"in.ogg", vorbis, 44100, {"out.opus", "--format", "ogg"}, vorbis, "Ogg, Vorbis"},
        {"in.ogg", vorbis, 48000, {"out.flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC, 24-bit PCM"},
        {"in.wav",
         pcm16,
         44100,
         {"OUT.CAF"},
         SF_FORMAT_CAF | SF_FORMAT_PCM_16,
         "CAF (Apple Core Audio File), 16-bit PCM"},
        {"in.wav",
         pcm16,
         44100,
         {"out.data", "--format", "w64"},
         SF_FORMAT_W64 | SF_FORMAT_PCM_16,
         "W64 (SoundFoundry WAVE 64), 16-bit PCM"},
        // Neither float nor 24-bit PCM fits a VOC file: the nearest it holds.
        {"in.wav",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         44100,
         {"out.voc"},
         SF_FORMAT_VOC | SF_FORMAT_PCM_16,
         "VOC (Creative Labs), 16-bit PCM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output.front());
        // Half a second: 22050 frames at 44100 Hz, 24000 at 48000 Hz.
        Audio in = silence(c.sampleRate / 2, 2, c.sampleRate);
        in.format = c.inputFormat;
        // The phase step follows the case's sample rate, so the tone is 440 Hz in each.
        for (long long i = 0; i < in.frames(); ++i) {
            const float v = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / c.sampleRate));
            in.samples[std::size_t(2 * i)] = v;
            in.samples[std::size_t(2 * i + 1)] = v;
        }
        // Names such as in.wav and out.mp3 recur between cases. Emptying the folder keeps an old
        // file from passing as this case's output and makes the count of two at the end hold.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeAudio(dir / c.input, in);
        // Encoding a lossy input already changes the sound and may change its length, so the
        // output is compared with what the input file decodes to, not with the generated sine.
        const Audio decoded = readAudio(dir / c.input);
        std::vector<std::string> args = {c.input, "-o"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        // The sine peaks near -6 dBFS, far above -40 dB, and with no attack time the start is not
        // faded in, so the level should pass through.
        for (const char* s : {"threshold=-40", "attack=0"})
            args.insert(args.end(), {"--set", s});
        RunResult run = render(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // The bracket is left open in the search text, so the summary may print more after the
        // format.
        EXPECT_NE(run.out.find(c.output.front() + " (" + c.shown), std::string::npos) << run.out;
        const Audio out = readAudio(dir / c.output.front());
        EXPECT_EQ(out.format, c.format);
        EXPECT_EQ(out.sampleRate, c.sampleRate);
        EXPECT_EQ(out.channels, 2);
        EXPECT_EQ(out.frames(), decoded.frames());
        // The gate is open throughout: the sound comes through at its level.
        auto rms = [](const Audio& a) {
            // Taken over the samples of both channels together; the max keeps an empty file from
            // dividing by zero.
            double sum = 0;
            for (float s : a.samples)
                sum += double(s) * s;
            return std::sqrt(sum / double(std::max<std::size_t>(1, a.samples.size())));
        };
        // Half a dB allows a level ratio of about 0.944 to 1.059, room for the codecs' losses but
        // not for a gate that closes.
        EXPECT_NEAR(20 * std::log10(rms(out) / rms(decoded)), 0.0, 0.5);
        EXPECT_EQ(files().size(), 2u) << "the input and the output, nothing else";
    }
}

// Look-ahead delays the sound. By default the renderer must remove the delay, so that the impulse
// stays at its frame and the length stays the same; with --raw-latency both grow by the delay.
TEST_F(RenderTest, OutputLinesUpWithTheInputUnlessRawLatencyIsAsked) {
    struct Case {
        int sampleRate;
        const char* lookAhead;
        bool raw;
        long long impulseAt;
        long long length;
    };
    const long long position = 1000;
    const long long frames = 4000;
    // The delay is the look-ahead in whole frames: 10 ms is 441 at 44100 Hz and 480 at 48000 Hz,
    // while 5 ms at 44100 Hz is 220.5, cut to 220.
    const Case cases[] = {
        {44100, "0", false, position, frames},
        {44100, "10", false, position, frames},
        {44100, "10", true, position + 441, frames + 441},
        {44100, "5", true, position + 220, frames + 220},
        {48000, "10", false, position, frames},
        {48000, "10", true, position + 480, frames + 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + c.lookAhead + " ms" + (c.raw ? ", raw" : ""));
        Audio in = silence(frames, 2, c.sampleRate);
        // Different values of opposite sign would reveal swapped or mixed channels. Both are exact
        // in binary, so the output can be compared with ==.
        in.samples[std::size_t(position * 2)] = 0.5f;
        in.samples[std::size_t(position * 2 + 1)] = -0.25f;
        writeAudio(dir / "impulse.wav", in);
        std::vector<std::string> args = {"impulse.wav", "-o",       "out.wav", "--look-ahead", c.lookAhead,
                                         "--set",       "attack=0", "--set",   "hold=20"};
        if (c.raw)
            args.push_back("--raw-latency");
        RunResult run = render(args);
        ASSERT_EQ(run.status, 0) << run.err;
        Audio out = readAudio(dir / "out.wav");
        // Must be fatal, because at() below does not check its index.
        ASSERT_EQ(out.frames(), c.length);
        EXPECT_EQ(out.at(c.impulseAt, 0), 0.5f);
        EXPECT_EQ(out.at(c.impulseAt, 1), -0.25f);
        // One sample in each channel; a repeated or smeared impulse would raise the count.
        EXPECT_EQ(countNonZero(out), 2) << "the impulse is the only sound";
    }
}

TEST_F(RenderTest, SummaryReportsPeaksAndTheShareOfTimeTheGateIsOpen) {
    // One second of a loud sine, then one second far below the threshold.
    Audio in = silence(88200);
    // 0.5 is about -6 dBFS and 0.003 about -50 dBFS, on either side of the -30 dB threshold.
    for (long long i = 0; i < in.frames(); ++i) {
        const float v = float((i < 44100 ? 0.5 : 0.003) * std::sin(2.0 * M_PI * 1000.0 * double(i) / 44100.0));
        in.samples[std::size_t(2 * i)] = v;
        in.samples[std::size_t(2 * i + 1)] = v;
    }
    writeAudio(dir / "steps.wav", in);
    // With no attack, no hold and a short release, the time the gate stays open can be worked out
    // from the signal.
    RunResult run = render({"steps.wav", "-o", "out.wav", "--set", "threshold=-30", "--set", "attack=0", "--set",
                            "hold=0", "--set", "release=20", "--set", "softgate=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("peak       in -6.0 dBFS, out -6.0 dBFS"), std::string::npos) << run.out;
    const std::size_t at = run.out.find("gate open  ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The label with its two spaces is 11 characters long, so atof starts at the number or at
    // blanks before it, and stops at the first character that is not part of it.
    const double share = std::atof(run.out.c_str() + at + 11);
    // Open through the loud second and the 20 ms release after it.
    EXPECT_GT(share, 50.0);
    // One second of two is 50 %, and 20 ms more add 1 %, so about 51 % is expected; the upper
    // limit leaves another 10 ms of slack.
    EXPECT_LT(share, 51.5);
}

// The two commands differ in --force alone, so the refusal and the success both come down to that
// option.
TEST_F(RenderTest, ForceSendsValuesOutsideTheEditorsRangesAndTheSummaryReadsThemBack) {
    writeAudio(dir / "in.wav", silence(1000));
    RunResult refused = render({"in.wav", "-o", "out.wav", "--set", "threshold=-70", "--set", "attack=100"});
    EXPECT_EQ(refused.status, 2);
    RunResult forced = render({"in.wav", "-o", "out.wav", "--set", "threshold=-70", "--set", "attack=100", "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    // Looks for the values in the musician's units, so it also shows that neither was clamped to
    // the editor's range.
    EXPECT_NE(forced.out.find("threshold -70 dB, attack 100 ms"), std::string::npos) << forced.out;
}

TEST_F(RenderTest, DemoGatesThePadToTheKicksOfAMutedDrumInstance) {
    // The library beside the executable, as a newcomer runs it.
    RunResult run = render({"--demo", "demo", "--look-ahead", "5"}, false);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path demoDir = dir / "demo";
    for (const char* name : {demo::kDrums, demo::kPad, demo::kDrumsGated, demo::kKickTrigger, demo::kPadGated})
        EXPECT_EQ(readAudio(demoDir / name).frames(), static_cast<long long>(demo::kSeconds * demo::kSampleRate))
            << name;
    // These eight bytes are the PNG signature, which tells the file's type without decoding the
    // picture.
    EXPECT_EQ(RenderTest::slurp(demoDir / demo::kPlot).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // The pad is still keyed by this instance, as the loop below checks: muting silences its
    // output, not its trigger.
    EXPECT_EQ(countNonZero(readAudio(demoDir / demo::kKickTrigger)), 0) << "the trigger instance is muted";
    const Audio pad = readAudio(demoDir / demo::kPad);
    const Audio gated = readAudio(demoDir / demo::kPadGated);
    // Keeps the frame indices below valid for both files.
    ASSERT_EQ(gated.frames(), pad.frames());
    // Cuts to a whole frame. The demo has to last at least 0.45 s beyond its last kick, since at()
    // does not check the range.
    auto frame = [](double seconds) { return (long long)(seconds * demo::kSampleRate); };
    for (int beat = 0; beat < demo::kBeats; ++beat) {
        SCOPED_TRACE("beat " + std::to_string(beat));
        const double kick = beat * demo::kBeatSeconds;
        // Fully open just after each kick, the pad passing unchanged ...
        long long changed = 0;
        // The window begins 30 ms after the kick, which leaves the gate time to open. The
        // comparison is exact: one sample altered by the gain fails the beat.
        for (long long i = frame(kick + 0.03); i < frame(kick + 0.08); ++i)
            for (int ch = 0; ch < 2; ++ch)
                changed += gated.at(i, ch) != pad.at(i, ch);
        EXPECT_EQ(changed, 0);
        // ... and closed between the kicks, until the look-ahead opens it
        // again a few ms before the next one.
        long long sounding = 0;
        // Ends at 0.45 s, which must stay ahead of the next kick by more than the 5 ms look-ahead
        // if the beat length is ever changed.
        for (long long i = frame(kick + 0.30); i < frame(kick + 0.45); ++i)
            for (int ch = 0; ch < 2; ++ch)
                sounding += gated.at(i, ch) != 0.0f;
        EXPECT_EQ(sounding, 0);
    }
}

namespace {

// The least a VST 2 host must do: answer the version query, here with 2400 for VST 2.4, and return
// 0, "not supported", for everything else.
VstIntPtr VSTCALLBACK testHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

// Renders a file with the binary, then feeds the same samples and settings to the effect in this
// process, and compares the two results byte by byte. Every setting therefore appears twice, in
// the units of the command line and as a raw parameter value, and the two must be changed
// together.
TEST_F(RenderTest, RenderMatchesTheEngineBitForBit) {
    // Stereo bursts over a noise floor, the channels different.
    Noise noise;
    Audio in = silence(3 * 44100);
    for (long long i = 0; i < in.frames(); ++i) {
        const double t = double(i % 17640) / 44100.0;  // a burst every 0.4 s
        // Falls to 0.6/e, about 0.22, after 50 ms, and to about 0.0002 by the end of the 0.4 s,
        // well under the noise floor of 0.002, so the gate has a reason to close between bursts.
        const double burst = 0.6 * std::exp(-t / 0.05);
        in.samples[std::size_t(2 * i)] = float(burst * noise.next() + 0.002 * noise.next());
        in.samples[std::size_t(2 * i + 1)] = float(0.7 * burst * std::sin(0.05 * double(i)) + 0.002 * noise.next());
    }
    writeAudio(dir / "bursts.wav", in);
    // Must equal the --block-size below, so that both runs cut the stream at the same frames.
    const int block = 100;
    RunResult run = render(
        {"bursts.wav",   "-o",         "gated.wav", "--float",       "--look-ahead", "5",
         "--block-size", "100",        "--set",     "threshold=-24", "--set",        "attack=2",
         "--set",        "hold=30",    "--set",     "release=200",   "--set",        "curve=logarithmic",
         "--set",        "filter=mid", "--set",     "softgate=250"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio rendered = readAudio(dir / "gated.wav");
    // The byte comparison needs the samples as the engine made them; an integer format would have
    // rounded them.
    ASSERT_EQ(rendered.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(rendered.frames(), in.frames());

    // The same file through the engine in this process, with the raw values
    // the musician's units stand for: 2 ms is attack code 11.
    const fs::path config = root / "config" / "TavroPlugIns" / "Hushwarden";
    fs::create_directories(config);
    // Look-ahead is not among the parameters set below; the in-process effect gets it from this
    // settings file, as the command line gets it from --look-ahead.
    std::ofstream(config / "settings.ini") << "lookAhead=5\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the pointer getenv returned. The optional keeps an
    // unset variable apart from an empty one.
    const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    AEffect* effect = createGateEffect(testHost);
    // Restored before the assertion, which would leave the test on failure and let the changed
    // variable leak into later tests.
    if (previous)
        setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    // Rate and block size are set while the effect is still switched off, as VST 2 expects;
    // effMainsChanged with 1 switches it on further down.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.0f);
    // Raw values differ from the command line's: the threshold of -24 dB is passed as 24,
    // logarithmic as 1, the mid filter as 2. The first entry names std::pair to give the list its
    // element type.
    for (auto [index, value] : {std::pair{paramThreshold, 24.0f},
                                {paramAttack, 11.0f},
                                {paramHold, 30.0f},
                                {paramRelease, 200.0f},
                                {paramReleaseCurve, 1.0f},
                                {paramTriggerFilter, 2.0f},
                                {paramSoftgate, 250.0f}})
        effect->setParameter(effect, index, value);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    const long long latency = effect->initialDelay;
    // 5 ms at 44100 Hz, 220.5 cut to 220. Another value would mean that the settings file was not
    // picked up, and the streams would not line up.
    ASSERT_EQ(latency, 220);

    // Input then latency frames of silence, in blocks; the first latency
    // frames of the stream are the delay.
    const long long total = in.frames() + latency;
    // Left and right in turn, the layout of Audio::samples, so the two buffers can be compared
    // whole.
    std::vector<float> expected;
    std::vector<float> l(block), r(block), ol(block), orr(block);
    for (long long pos = 0; pos < total; pos += block) {
        // 132300 frames and 220 of latency make 132520, so the last block has 20 frames; the
        // buffers keep their size and just the first n entries are used.
        const int n = int(std::min<long long>(block, total - pos));
        for (int i = 0; i < n; ++i) {
            // The silence past the end pushes the last 220 frames of sound out of the delay.
            const bool inside = pos + i < in.frames();
            l[i] = inside ? in.at(pos + i, 0) : 0.0f;
            r[i] = inside ? in.at(pos + i, 1) : 0.0f;
        }
        // The effect takes one buffer per channel, unlike the interleaved files.
        float* ins[2] = {l.data(), r.data()};
        float* outs[2] = {ol.data(), orr.data()};
        effect->processReplacing(effect, ins, outs, n);
        for (int i = 0; i < n; ++i)
            if (pos + i >= latency) {
                // Blocks 0 and 1 are dropped whole and block 2 loses its first 20 frames, which
                // leaves exactly the input's 132300.
                expected.push_back(ol[i]);
                expected.push_back(orr[i]);
            }
    }
    // Switched off before it is closed; the effect must not be used after effClose.
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);

    // Fatal, so that memcmp does not read past the shorter buffer.
    ASSERT_EQ(expected.size(), rendered.samples.size());
    // Stricter than ==, since it also tells -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(expected.data(), rendered.samples.data(), expected.size() * sizeof(float)), 0);
    // Not a vacuous match: the gate both passed and attenuated.
    long long passed = 0, attenuated = 0;
    for (long long i = 0; i < in.frames(); ++i) {
        const float d = in.at(i, 0);
        // Silent input frames are left out, as they would match whatever the gate did.
        passed += rendered.at(i, 0) == d && d != 0.0f;
        // Below half the input, about 6 dB down; the strict comparison keeps frames with zero
        // input from counting.
        attenuated += std::fabs(rendered.at(i, 0)) < 0.5f * std::fabs(d);
    }
    EXPECT_GT(passed, 1000);
    EXPECT_GT(attenuated, 1000);
}
