// hushwarden-render --editor-png: the editor window the loaded plug-in draws
// after a run, its wave view advanced every 125 ms of audio, its gate state
// at the end.
#include <cmath>
#include <cstdint>

#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "tests/render/Picture.h"
#include "tests/render/RenderRun.h"

namespace {

using namespace geometry;

constexpr int kTicks = 8;

// Eight ticks of silence, a tick being round(rate x 0.125) frames, with one
// burst, +-0.5 on the left and +-0.1 on the right, inside the sixth tick's
// span and clear of its edges.
Audio burstFile(int rate) {
    const long long tick = std::lround(rate * 0.125);
    Audio a = silence(kTicks * tick, 2, rate);
    for (long long i = 5 * tick + tick / 4; i < 5 * tick + 3 * tick / 4; ++i) {
        const float sign = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
        a.samples[std::size_t(2 * i)] = 0.5f * sign;
        a.samples[std::size_t(2 * i + 1)] = 0.1f * sign;
    }
    return a;
}

class EditorPng : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(acquireEditorSkin());
        skin = editorSkin();
        writeAudio(dir / "burst.wav", burstFile(44100));
        writeAudio(dir / "burst48.wav", burstFile(48000));
    }
    void TearDown() override {
        if (skin != nullptr)
            releaseEditorSkin();
        RenderTest::TearDown();
    }

    // The wave view's column x (0 = oldest, 121 = newest), row y.
    static Colour wave(const Picture& p, int x, int y) { return p.at(waveOnWindow.left + x, waveOnWindow.top + y); }
    Colour skinUnderWave(int x, int y) const {
        return skin->skinDC.colourAt(waveOnWindow.left + x, waveOnWindow.top + y);
    }

    // At zoom 1 the left channel's +-0.5 covers rows 64..191, the right
    // one's +-0.1 rows 116..139; the threshold, -30 dB, draws lines at 124
    // and 131.
    struct Expected {
        int burstColumn;  // where the burst's tick lies in the view
        int top, bottom;  // the stroke's first row and the row after its last
        Colour stroke;    // output if the gate is open at the tick, else trigger over input
        bool openAtEnd;   // the gate state display: the skin where the gate is open, the level bar where shut
    };

    void check(const fs::path& path, const Expected& e) {
        SCOPED_TRACE(path.filename().string());
        Picture p;
        ASSERT_TRUE(readPicture(path, p));
        ASSERT_EQ(p.width, 362);
        ASSERT_EQ(p.height, 283);
        for (int y : {e.top, e.top + 4, e.bottom - 1})
            EXPECT_EQ(wave(p, e.burstColumn, y), e.stroke) << "row " << y;
        for (int y : {e.top - 1, e.bottom})
            EXPECT_EQ(wave(p, e.burstColumn, y), skinUnderWave(e.burstColumn, y)) << "row " << y;
        EXPECT_EQ(wave(p, e.burstColumn, 124), EditorSkin::thresholdPen);
        for (int x = 0; x < kWaveColumns; ++x) {
            if (x != e.burstColumn) {
                ASSERT_EQ(wave(p, x, 120), skinUnderWave(x, 120)) << "column " << x << " is silent";
            }
        }
        const Colour state = p.at(330, 13 + 60);
        EXPECT_EQ(state, e.openAtEnd ? skin->skinDC.colourAt(330, 13 + 60) : skin->levelBarBitmap.colourAt(2, 60));
    }

    EditorSkin* skin = nullptr;
};

// Two tracks: one file per track. Held open for 600 ms the gate is still
// open at the burst's tick and at the end (281 ms after the burst): the view
// shows the left channel's output. With no hold and a 20 ms release it has
// shut before either, and at gain 0 the view shows the right channel.
TEST_F(EditorPng, EachTrackGetsItsOwnPictureOfItsWaveViewAndGateState) {
    RunResult run = render({"--set",      "threshold=-30", "--set", "attack=0", "--set", "softgate=0", "--editor-png",
                            "editor.png", "burst.wav",     "-o",    "held.wav", "--set", "hold=600",   "burst.wav",
                            "-o",         "shut.wav",      "--set", "hold=0",   "--set", "release=20"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Editor  editor-1.png\nEditor  editor-2.png\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "editor.png"));
    // The burst's tick is the sixth of eight: two columns from the newest.
    check(dir / "editor-1.png", {kWaveColumns - 3, 64, 192, EditorSkin::outputPen, true});
    check(dir / "editor-2.png", {kWaveColumns - 3, 116, 140, EditorSkin::triggerPen, false});
}

// Ticks go between blocks, after the block that reaches their frame, at the
// file's rate. In blocks of 8192 two ticks can fall into one block: the
// second then shows the silence after the first; none is lost, and the
// burst's block lies in the fifth tick's.
TEST_F(EditorPng, TicksFollowTheStreamAcrossBlocksOfAnySizeAtTheFilesRate) {
    struct Case {
        const char* file;
        const char* block;
        int column;
    };
    const Case cases[] = {
        {"burst.wav", "100", kWaveColumns - 3},
        {"burst.wav", "5513", kWaveColumns - 3},
        {"burst.wav", "8192", kWaveColumns - 4},
        {"burst48.wav", "512", kWaveColumns - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", block size " + c.block);
        RunResult run = render({c.file, "-o", "out.wav", "--block-size", c.block, "--set", "threshold=-30", "--set",
                                "attack=0", "--set", "hold=600", "--editor-png", "one.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        check(dir / "one.png", {c.column, 64, 192, EditorSkin::outputPen, true});
    }
}

#ifdef HW_PASS_THROUGH_EFFECT_PATH
// A plug-in that knows no editor picture requests (tests/render/plugins):
// the run stops at the first tick it refuses, or for a file shorter than a
// tick at the picture, with a message and without leaving any file.
TEST_F(EditorPng, PlugInWithoutPictureRequestsFailsTheRunAndLeavesNoFile) {
    writeAudio(dir / "short.wav", silence(1000));
    const std::vector<std::string> inputs = files();
    RunResult plain = render({"--plugin", HW_PASS_THROUGH_EFFECT_PATH, "--force", "burst.wav", "-o", "out.wav"});
    ASSERT_EQ(plain.status, 0) << "the plug-in itself renders: " << plain.err;
    fs::remove(dir / "out.wav");
    const std::pair<const char*, const char*> cases[] = {
        {"burst.wav", "its display tick answers 0"},
        {"short.wav", "its picture request answers 0"},
    };
    for (const auto& [input, message] : cases) {
        SCOPED_TRACE(input);
        RunResult run = render({"--plugin", HW_PASS_THROUGH_EFFECT_PATH, "--force", input, "-o", "out.wav", "--plot",
                                "plot.png", "--editor-png", "editor.png"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("hushwarden-render: --editor-png: plug-in ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(files(), inputs);
    }
}
#endif

}  // namespace
