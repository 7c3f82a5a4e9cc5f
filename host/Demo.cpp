/*
 * Synthesises two WAV inputs and returns the three tracks that gate them. prepareDemo makes the
 * folder, writes the drum mix and the pad, then builds the tracks around those file names. The
 * drum voices add into one silent buffer, so they may overlap. A single noise generator runs
 * through snare, hat and room noise, so adding, dropping or reordering a draw changes the samples
 * that follow.
 */
#include "host/Demo.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/AudioFile.h"
#include "host/RenderError.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kFrames = int(demo::kSeconds * demo::kSampleRate);

// A fixed-seed generator: the same noise on every run.
class Noise {
public:
    float next() {
        // The unsigned state wraps at 64 bits by design. Its top 24 bits map to -1 up to just
        // below 1: 0 gives -1, 2^23 gives 0. A float holds each of these steps exactly.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return float(double(state >> 40) / double(1ULL << 24) * 2.0 - 1.0);
    }

private:
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
};

struct Stereo {
    std::vector<float> left = std::vector<float>(kFrames, 0.0f);
    std::vector<float> right = std::vector<float>(kFrames, 0.0f);
};

void kick(Stereo& out, int start) {
    double phase = 0.0;
    // Half a second is 22050 frames, one beat, so a kick ends where the next begins. The first
    // test cuts a voice off at the end of the buffer.
    for (int i = 0; start + i < kFrames && i < demo::kSampleRate / 2; ++i) {
        const double t = double(i) / demo::kSampleRate;
        const double frequency = 48.0 + 92.0 * std::exp(-t / 0.025);  // pitch falls from 140 to 48 Hz
        // The phase is summed frame by frame because the frequency keeps changing; multiplying the
        // current frequency by t would give a different pitch curve.
        phase += kTwoPi * frequency / demo::kSampleRate;
        const float v = float(0.6 * std::exp(-t / 0.07) * std::sin(phase));
        out.left[start + i] += v;
        out.right[start + i] += v;
    }
}

void snare(Stereo& out, int start, Noise& noise) {
    for (int i = 0; start + i < kFrames && i < demo::kSampleRate / 4; ++i) {
        const double t = double(i) / demo::kSampleRate;
        const double body = 0.15 * std::exp(-t / 0.05) * std::sin(kTwoPi * 190.0 * t);
        // One draw serves both channels, so the rattle stays near the centre.
        const double rattle = 0.2 * std::exp(-t / 0.06) * noise.next();
        out.left[start + i] += float(body + rattle);
        out.right[start + i] += float(body + 0.9 * rattle);
    }
}

void hat(Stereo& out, int start, Noise& noise) {
    float previous = 0.0f;
    for (int i = 0; start + i < kFrames && i < demo::kSampleRate / 20; ++i) {
        const double t = double(i) / demo::kSampleRate;
        const float white = noise.next();
        const float bright = white - previous;  // a first difference keeps the highs
        previous = white;
        // The difference of two draws can approach 2, so a hat peaks below 0.24.
        const float v = float(0.12 * std::exp(-t / 0.015)) * bright;
        out.left[start + i] += 0.7f * v;
        out.right[start + i] += v;
    }
}

Stereo drums() {
    Stereo out;
    Noise noise;
    const int beat = int(demo::kBeatSeconds * demo::kSampleRate);
    for (int b = 0; b < demo::kBeats; ++b) {
        kick(out, b * beat);
        if (b % 2 == 1)
            snare(out, b * beat, noise);
        // The hat falls 11025 frames after the beat, just as a snare of that length ends.
        hat(out, b * beat + beat / 2, noise);
    }
    // Room noise from the other instruments, about -50 dBFS: what the gate removes.
    for (int i = 0; i < kFrames; ++i) {
        // Separate draws per channel keep the room noise uncorrelated between left and right.
        out.left[i] += 0.003f * noise.next();
        out.right[i] += 0.003f * noise.next();
    }
    return out;
}

Stereo pad() {
    Stereo out;
    const double chord[] = {220.0, 261.63, 329.63, 392.0};  // A minor seventh
    const int fade = demo::kSampleRate / 50;
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / demo::kSampleRate;
        double left = 0.0, right = 0.0;
        for (double f : chord)
            for (int h = 1; h <= 4; ++h) {
                // Slightly detuned channels give the pad its width.
                left += std::sin(kTwoPi * f * h * t * 0.999) / (h * h);
                right += std::sin(kTwoPi * f * h * t * 1.001) / (h * h);
            }
        // A 20 ms fade at both ends avoids clicks: the factor is 0 at frame 0, 0.5 at 441, 1 from
        // 882, and 0 again at the last frame.
        const double edge = std::min({1.0, double(i) / fade, double(kFrames - 1 - i) / fade});
        // Four notes with harmonics at 1, 1/4, 1/9 and 1/16 sum to at most about 5.7, so 0.08
        // keeps the peak under 0.46.
        out.left[i] = float(0.08 * edge * left);
        out.right[i] = float(0.08 * edge * right);
    }
    return out;
}

void writeInput(const std::string& path, const Stereo& audio) {
    AudioWriter writer(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, demo::kSampleRate);
    writer.write(audio.left.data(), audio.right.data(), kFrames);
    writer.finish();
    writer.commit();
}

TrackOptions track(const TrackOptions& defaults, const std::string& input, const std::string& output,
                   std::vector<std::string> settings) {
    TrackOptions t = defaults;
    t.input = input;
    t.output = output;
    // The demo's settings go after the command line's defaults, keeping the order in which
    // settings are given.
    t.settings.insert(t.settings.end(), settings.begin(), settings.end());
    return t;
}

}  // namespace

std::vector<TrackOptions> prepareDemo(const std::string& folder, const TrackOptions& defaults) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw RenderError("cannot create the demo folder " + folder + ": " + error.message());
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    writeInput(base + demo::kDrums, drums());
    writeInput(base + demo::kPad, pad());

    // The order matters: "Gate 2" in the pad's settings means the second track here.
    return {
        track(defaults, base + demo::kDrums, base + demo::kDrumsGated,
              {"threshold=-40", "attack=0.1", "hold=40", "release=150", "curve=logarithmic", "filter=all"}),
        track(defaults, base + demo::kDrums, base + demo::kKickTrigger,
              {"threshold=-14", "attack=0", "hold=20", "release=20", "filter=low", "softgate=0", "source=-----"}),
        track(defaults, base + demo::kPad, base + demo::kPadGated,
              {"attack=1", "hold=80", "release=100", "curve=soft", "softgate=0", "source=Gate 2"}),
    };
}
