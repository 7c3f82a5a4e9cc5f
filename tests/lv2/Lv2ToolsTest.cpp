// The bundle as the format's own tools see it (Debian's lv2-dev, sordi and
// lilv-utils): lv2_validate finds no error, lv2ls and lv2info find the
// plug-in from a private LV2_PATH, lv2apply gates a file to the same bits as
// hushwarden-render with the same settings, and the binary exports nothing
// but lv2_descriptor.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/SettingsFolder.h"
#include "tests/support/ShellCommand.h"

namespace {

namespace fs = std::filesystem;

// Writes 32-bit float samples at 44100 Hz, so a value reaches the tools with its exact bits. The
// frame count is the sample count divided by channels, so channels must not be zero, and 264600
// samples in stereo make 132300 frames. A failed open or a short write gives false.
bool writeFloatWav(const fs::path& path, const std::vector<float>& interleaved, int channels) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
    const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Returns the samples interleaved as they lie in the file. When the file cannot be opened the
// result is empty and channels keeps the caller's value, so callers start it at 0 and check it
// afterwards.
std::vector<float> readSamples(const fs::path& path, int& channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> samples(std::size_t(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    channels = info.channels;
    return samples;
}

// Gives each test a scratch folder under the settings home, with an LV2 folder that holds nothing
// but a link to the built bundle.
class Lv2Tools : public ::testing::Test {
protected:
    void SetUp() override {
        settings.make("hw-lv2-tools-");
        work = settings.home / "work";
        // This also makes the work folder itself, and must come before the link, which does not
        // create its parent folders.
        fs::create_directories(work / "lv2");
        fs::create_directory_symlink(HW_LV2_BUNDLE_PATH, work / "lv2" / "hushwarden.lv2");
    }
    void TearDown() override { settings.remove(); }

    // The shell applies the assignment to this one command only, so the test process keeps its own
    // LV2_PATH.
    std::string withPath(const std::string& command) const { return "LV2_PATH=" + quote(work / "lv2") + " " + command; }

    SettingsFolder settings;
    fs::path work;
};

}  // namespace

TEST_F(Lv2Tools, ValidateFindsNoErrorInTheBundle) {
    // The wildcard stays outside the quotes, otherwise the shell would not expand it to the
    // bundle's Turtle files.
    const CommandOutput out = runCommand("lv2_validate " + quote(fs::path(HW_LV2_BUNDLE_PATH)) + "/*.ttl");
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("Found 0 errors"), std::string::npos) << out.text;
    // Stricter than the exit status: the word "warning" anywhere in the output fails the test too.
    EXPECT_EQ(out.text.find("warning"), std::string::npos) << out.text;
}

TEST_F(Lv2Tools, ListAndInfoFindThePluginFromAPrivatePath) {
    const CommandOutput list = runCommand(withPath("lv2ls"));
    EXPECT_EQ(list.status, 0) << list.text;
    EXPECT_NE(list.text.find("urn:tavro:hushwarden"), std::string::npos) << list.text;
    const CommandOutput info = runCommand(withPath("lv2info urn:tavro:hushwarden"));
    EXPECT_EQ(info.status, 0) << info.text;
    // The texts are matched with lv2info's own column spacing, so a change in its layout fails
    // here as well.
    for (const char* expected : {"Name:              Hushwarden", "Has latency:       yes, reported by port 4",
                                 "Symbol:      threshold", "Symbol:      filter", "Soft Gating -6 dB", "\"-----\"",
                                 "\"internal\"", "\"Gate 16\"", "\"logarithmic\"", "\"mid\""})
        EXPECT_NE(info.text.find(expected), std::string::npos) << "lv2info does not show " << expected;
}

TEST_F(Lv2Tools, ApplyRendersTheSameBitsAsTheRenderer) {
#ifdef HW_SANITIZED
    GTEST_SKIP() << "lv2apply cannot load a plug-in built with sanitizers; the plain build runs this";
#endif
    // A drum-like stereo file; the snare program's values set one by one
    // on both sides, with a 5 ms look-ahead, both keeping the delayed stream.
    std::vector<float> input(2 * 3 * 44100);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float envelope = 0.0f;
    // A hit starts every 250 ms, the first at frame 0, which makes 12 in the three seconds.
    // Between hits the envelope falls from 0.9 to about 0.0004, leaving the left channel little
    // but the 0.002 tone.
    for (std::size_t i = 0; i < input.size() / 2; ++i) {
        if (i % 11025 == 0)
            envelope = 0.9f;
        envelope *= 0.9993f;
        input[2 * i] = envelope * noise(random) + 0.002f * std::sin(float(i) * 0.05f);
        input[2 * i + 1] = 0.6f * envelope * noise(random);
    }
    ASSERT_TRUE(writeFloatWav(work / "in.wav", input, 2));
    fs::create_directories(settings.folder());
    std::FILE* file = std::fopen(settings.file().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("lookAhead=5\n", file);
    // Closing flushes the line to disk, which must happen before lv2apply starts the plug-in. The
    // renderer gets the same 5 ms on its command line.
    std::fclose(file);

    const CommandOutput applied = runCommand(
        withPath("lv2apply -i " + quote(work / "in.wav") + " -o " + quote(work / "lv2.wav") +
                 " -c threshold 28 -c attack 1 -c hold 140 -c release 20 -c curve 1"
                 " -c filter 2 -c softgate 0 urn:tavro:hushwarden"));
    ASSERT_EQ(applied.status, 0) << applied.text;
    // The two sides spell the same settings differently: curve 1 is log here, filter 2 is mid, and
    // attack 1 is paired with 0.1.
    const CommandOutput rendered = runCommand(
        std::string(HW_RENDER_PATH) + " -q --look-ahead 5 --raw-latency --block-size 333 " + quote(work / "in.wav") +
        " -o " + quote(work / "vst.wav") +
        " --float --set threshold=28 --set attack=0.1 --set hold=140 --set release=20 --set curve=log"
        " --set filter=mid --set softgate=0");
    ASSERT_EQ(rendered.status, 0) << rendered.text;

    int lv2Channels = 0, vstChannels = 0;
    const std::vector<float> lv2 = readSamples(work / "lv2.wav", lv2Channels);
    const std::vector<float> vst = readSamples(work / "vst.wav", vstChannels);
    ASSERT_EQ(lv2Channels, 2);
    ASSERT_EQ(vstChannels, 2);
    // The output is as long as the input, so the delayed signal's last frames are cut off on this
    // side.
    ASSERT_EQ(lv2.size(), input.size());
    // The renderer's delayed stream is longer by the latency (220 frames).
    ASSERT_GE(vst.size(), lv2.size());
    std::size_t differing = 0;
    // Only the length both files share is compared. Comparing bytes tells -0.0 from +0.0, which ==
    // would not, and counting gives one failure message instead of one per sample.
    for (std::size_t i = 0; i < lv2.size(); ++i)
        differing += std::memcmp(&lv2[i], &vst[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u) << "of " << lv2.size() << " samples";
    EXPECT_NE(lv2, input) << "the file went through unchanged";
}

TEST_F(Lv2Tools, TheBinaryExportsOnlyItsDescriptor) {
    // The posix format prints one line per symbol with its name first, which both checks below
    // rely on.
    const CommandOutput symbols = runCommand("nm -D --defined-only --format=posix " + quote(HW_LV2_PLUGIN_PATH));
    ASSERT_EQ(symbols.status, 0) << symbols.text;
    // With no symbols at all the text is empty and so is the name, so this fails as it must.
    EXPECT_EQ(symbols.text.substr(0, symbols.text.find(' ')), "lv2_descriptor") << symbols.text;
    EXPECT_EQ(std::count(symbols.text.begin(), symbols.text.end(), '\n'), 1) << symbols.text;
}
