// hushwarden-render --plot: each track's four lanes show the sound where it
// is in time, the threshold where it lies on the dB scale, and the text
// needs a real font, whose absence fails the run before any file is left.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "host/PlotLayout.h"
#include "tests/render/Picture.h"
#include "tests/render/RenderRun.h"

namespace {

using plotLayout::LaneRow;

bool same(Colour c, plotLayout::Colour p) { return c.r == p.r && c.g == p.g && c.b == p.b; }
// Blended with the lane behind it but still of the hue: the trigger's
// translucent area, the gain's anti-aliased line.
bool orange(Colour c) { return c.r - c.b > 60 && c.g - c.b > 20; }
bool yellow(Colour c) { return c.r - c.b > 80 && c.g - c.b > 60; }

// Two seconds, the first silent, the second a -6 dBFS sine.
Audio silenceThenSine() {
    Audio a = silence(2 * 44100);
    for (long long i = 44100; i < a.frames(); ++i) {
        const float v = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 44100.0));
        a.samples[std::size_t(2 * i)] = v;
        a.samples[std::size_t(2 * i + 1)] = v;
    }
    return a;
}

class Plot : public RenderTest {
protected:
    // Of the plot columns in [first, last), how many have a pixel in row
    // `row` of the lane for which `test` holds.
    int count(int track, LaneRow lane, int row, int first, int last, const std::function<bool(Colour)>& test) const {
        int n = 0;
        for (int column = first; column < last; ++column)
            n += test(picture.at(plotLayout::kLeft + column, plotLayout::laneTop(track, lane) + row));
        return n;
    }

    Picture picture;
};

// 88200 frames over 1100 columns are 81 a column: the silence ends in column
// 544. Track 1 gates the file open; track 2 sends its trigger and keeps its
// own gate shut.
TEST_F(Plot, LanesShowTheSoundWhereItIsAndTheThresholdOnTheDbScale) {
    writeAudio(dir / "in.wav", silenceThenSine());
    RunResult run = render({"--plot", "plot.png", "in.wav", "-o", "open.wav", "--set", "threshold=-30", "--set",
                            "attack=0", "in.wav", "-o", "shut.wav", "--set", "source=none", "--set", "threshold=-54"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(readPicture(dir / "plot.png", picture));
    ASSERT_EQ(picture.width, plotLayout::width());
    ASSERT_EQ(picture.height, plotLayout::height(2));

    const int quiet[] = {20, 520};
    const int loud[] = {570, 1080};
    const int loudColumns = loud[1] - loud[0];
    // Row 32 of a waveform lane lies inside a +-0.5 band and on no grid line.
    auto input = [](Colour c) { return same(c, plotLayout::kInput); };
    auto output = [](Colour c) { return same(c, plotLayout::kOutput); };
    for (int track : {0, 1}) {
        SCOPED_TRACE("track " + std::to_string(track + 1));
        EXPECT_EQ(count(track, LaneRow::input, 32, quiet[0], quiet[1], input), 0);
        EXPECT_EQ(count(track, LaneRow::input, 32, loud[0], loud[1], input), loudColumns);
        // The trigger level fills its lane from the floor up.
        EXPECT_EQ(count(track, LaneRow::trigger, 76, quiet[0], quiet[1], orange), 0);
        EXPECT_EQ(count(track, LaneRow::trigger, 76, loud[0], loud[1], orange), loudColumns);
    }
    EXPECT_EQ(count(0, LaneRow::output, 32, quiet[0], quiet[1], output), 0);
    EXPECT_EQ(count(0, LaneRow::output, 32, loud[0], loud[1], output), loudColumns);
    EXPECT_EQ(count(1, LaneRow::output, 32, 0, plotLayout::kColumns, output), 0) << "track 2's gate stays shut";
    // Gain 1 at the lane's top for the open gate, 0 at its bottom for the
    // shut one; nothing where the input is silent.
    EXPECT_EQ(count(0, LaneRow::gain, 3, loud[0], loud[1], yellow), loudColumns);
    EXPECT_EQ(count(1, LaneRow::gain, 80, loud[0], loud[1], yellow), loudColumns);
    EXPECT_EQ(count(1, LaneRow::gain, 3, loud[0], loud[1], yellow), 0);
    for (int track : {0, 1})
        EXPECT_EQ(count(track, LaneRow::gain, 80, quiet[0], quiet[1], yellow), 0);

    // The threshold line on the lane's 0 .. -72 dB scale, across the whole
    // lane: the plug-in's -30 dB, -30.3 dBFS, falls on row 35 (and a little
    // on 36), its -54 dB on row 61.
    auto red = [](Colour c) { return c.r - c.g > 120 && c.r - c.b > 120; };
    const int all = plotLayout::kColumns;
    EXPECT_EQ(count(0, LaneRow::trigger, 35, 0, all, red), all);
    EXPECT_EQ(count(1, LaneRow::trigger, 61, 0, all, red), all);
    for (int row : {33, 34, 37, 61})
        EXPECT_EQ(count(0, LaneRow::trigger, row, 0, all, red), 0) << "row " << row;

    // Text: the track's title above its lanes, and the legend's input swatch.
    int lit = 0;
    const int titleBottom = plotLayout::laneTop(0, LaneRow::input) - 4;
    for (int y = titleBottom - plotLayout::kTitleHeight + 8; y < titleBottom; ++y)
        for (int x = plotLayout::kLeft; x < plotLayout::kLeft + 300; ++x)
            lit += picture.at(x, y).g > 150;
    EXPECT_GT(lit, 200);
    EXPECT_TRUE(same(picture.at(plotLayout::kLeft + 9, plotLayout::kTop + 13), plotLayout::kInput));
}

// Without a font the plot cannot be drawn: the run refuses before the audio
// is gated and leaves no file; the same run without --plot still works.
TEST_F(Plot, NoFontFailsTheRunAndLeavesNoFile) {
    writeAudio(dir / "in.wav", silence(1000));
    const std::vector<std::string> inputs = files();
    const fs::path config = root / "no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    const std::string previous = old != nullptr ? old : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    RunResult plot = render({"in.wav", "-o", "out.wav", "--plot", "plot.png"});
    const std::vector<std::string> left = files();
    RunResult plain = render({"in.wav", "-o", "out.wav"});
    if (old != nullptr)
        setenv("FONTCONFIG_FILE", previous.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.err.find("--plot: no font for the plot's text: fontconfig finds neither Liberation Sans nor "
                            "DejaVu Sans"),
              std::string::npos)
        << plot.err;
    EXPECT_EQ(left, inputs);
    EXPECT_EQ(plain.status, 0) << plain.err;
}

}  // namespace
