// The editor picture an offline host asks for through the dispatcher: display
// ticks that advance the wave view, the whole window drawn into the host's
// buffer, and every other effVendorSpecific request answered 0 as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/EditorPicture.h"
#include "editor/EditorRender.h"
#include "editor/WaveView.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace geometry;

constexpr std::uint32_t kUntouched = 0xdeadbeef;

class EditorPictureRequest : public EditorFixture {
protected:
    VstIntPtr request(VstInt32 index, VstIntPtr value, void* ptr = nullptr) {
        return record->dispatcher(record, effVendorSpecific, index, value, ptr, 0.0f);
    }
    VstIntPtr tick() { return request(kEditorPictureTag, kEditorDisplayTick); }

    // A host buffer of width x height pixels, rows `stride` apart, filled
    // with a value the picture never holds.
    struct Buffer {
        Buffer(int width, int height, int stride)
            : pixels(std::size_t(stride) * height, kUntouched),
              picture{VstInt32(sizeof(EditorPicture)), width, height, stride, pixels.data()} {}
        std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * picture.stride + x]; }
        std::vector<std::uint32_t> pixels;
        EditorPicture picture;
    };

    // n frames of a square wave of amplitude a on the left and b on the
    // right, flipping sign every 50 frames, through processReplacing.
    void process(int n, float a, float b) {
        std::vector<float> left(n), right(n), outLeft(n), outRight(n);
        for (int i = 0; i < n; ++i) {
            const float sign = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
            left[i] = sign * a;
            right[i] = sign * b;
        }
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        record->processReplacing(record, in, out, n);
    }

    Colour skinAt(int x, int y) const { return skin->skinDC.colourAt(x, y); }
};

// Threshold 30 dB: lines at wave rows 124 and 131 only. A silent tick, then
// a burst of +-0.5 left and +-0.25 right: the gate is open at the tick, so
// the newest column (window x 296) holds the left channel's strokes, the
// output (pale blue) over the input, rows 64..191; the column before it is
// bare skin.
TEST_F(EditorPictureRequest, TicksShowABurstInTheNewestColumnOfThePicture) {
    setParameter(paramThreshold, 30.0f);
    setParameter(paramAttack, 0.0f);
    setParameter(paramHold, 0.0f);
    setParameter(paramZoom, 1.0f);
    const int tickFrames = 5513;
    const int before = openEditorCount();
    process(tickFrames, 0.0f, 0.0f);
    ASSERT_EQ(tick(), 1);
    EXPECT_EQ(openEditorCount(), before + 1) << "the off-screen editor holds the skin";
    process(tickFrames, 0.5f, 0.25f);
    const int position = effect->waveColumnIndex;
    ASSERT_EQ(tick(), 1);
    EXPECT_EQ(effect->waveColumnIndex, (position + 1) % kWaveColumns);
    EXPECT_EQ(effect->waveColumns[inputMaxRow][position], 16384);
    EXPECT_EQ(effect->waveColumns[inputMinRow][position], -16384);
    for (int k = 0; k < peakCount; ++k)
        EXPECT_EQ(effect->engine.viewPeaks.value[k].load(), 0.0f) << "the tick cleared peak " << k;
    ASSERT_EQ(effect->engine.gateGain.load(), 1.0f);

    // A buffer wider, taller and with longer rows than the picture.
    Buffer buffer(kWindowWidth + 7, kWindowHeight + 3, kWindowWidth + 20);
    ASSERT_EQ(request(kEditorPictureTag, kEditorDrawPicture, &buffer.picture), 1);
    EXPECT_EQ(buffer.picture.width, kWindowWidth);
    EXPECT_EQ(buffer.picture.height, kWindowHeight);
    for (int y = 0; y < kWindowHeight + 3; ++y)
        for (int x = 0; x < kWindowWidth + 20; ++x) {
            if (x >= kWindowWidth || y >= kWindowHeight) {
                ASSERT_EQ(buffer.at(x, y), kUntouched) << "wrote outside the picture at " << x << "," << y;
            }
        }

    const int newest = waveOnWindow.left + kWaveColumns - 1;
    auto pixel = [&](int x, int waveRow) { return Colour::fromWord(buffer.at(x, waveOnWindow.top + waveRow)); };
    for (int row : {64, 100, 123, 132, 191})
        EXPECT_EQ(pixel(newest, row), EditorSkin::outputPen) << "row " << row;
    for (int row : {63, 192, 240})
        EXPECT_EQ(pixel(newest, row), skinAt(newest, waveOnWindow.top + row)) << "row " << row;
    EXPECT_EQ(pixel(newest, 124), EditorSkin::thresholdPen);
    EXPECT_EQ(pixel(newest - 1, 100), skinAt(newest - 1, waveOnWindow.top + 100)) << "the silent tick";
    // The gate state display, fully open: the skin shows through the bar.
    EXPECT_EQ(Colour::fromWord(buffer.at(330, 13 + 60)), skinAt(330, 13 + 60));

    // The very picture the editor's own composition gives.
    Surface direct;
    ASSERT_TRUE(renderEditorImage(*effect, direct));
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            ASSERT_EQ(buffer.at(x, y), direct.pixel(x, y)) << x << "," << y;

    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    record = nullptr;
    EXPECT_EQ(openEditorCount(), before) << "closing the effect frees the off-screen editor";
}

// The dispatcher's tick and the editor's own tick make the same columns
// from the same peaks, through the channel choice and the gain.
TEST_F(EditorPictureRequest, DispatcherTickStoresWhatTheEditorsTickStores) {
    AEffect* other = createGateEffect(host);
    ASSERT_NE(other, nullptr);
    GateEffect& editorSide = *static_cast<GateEffect*>(AudioEffectX::fromAEffect(other));
    redrawWave(editorSide, state);
    struct Peaks {
        float maxL, minL, maxR, minR, trigMaxL, trigMinL, trigMaxR, trigMinR, gain;
    };
    const Peaks rows[] = {
        {0.2f, -0.6f, 0.5f, -0.1f, 0.7f, -0.3f, 0.2f, -0.25f, 1.0f},
        {0.2f, -0.1f, 0.3f, 0.0f, 0.1f, -0.1f, 0.4f, -0.2f, 0.5f},
        {0.9f, -0.9f, 0.1f, -0.1f, 0.9f, -0.9f, 0.1f, -0.1f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f},
    };
    for (const Peaks& p : rows) {
        const float v[peakCount] = {p.maxL, p.minL, p.maxR, p.minR, p.trigMaxL, p.trigMinL, p.trigMaxR, p.trigMinR};
        for (GateEffect* e : {effect, &editorSide}) {
            for (int k = 0; k < peakCount; ++k)
                e->engine.viewPeaks.value[k].store(v[k]);
            announceViewPeaksWrite(e->engine);
            e->engine.gateGain.store(p.gain);
        }
        displayTick(editorSide, state);
        ASSERT_EQ(tick(), 1);
        ASSERT_EQ(effect->waveColumnIndex, editorSide.waveColumnIndex);
        const int at = (effect->waveColumnIndex + kWaveColumns - 1) % kWaveColumns;
        for (int r = 0; r < kWaveColumnRows; ++r)
            EXPECT_EQ(effect->waveColumns[r][at], editorSide.waveColumns[r][at]) << "row " << r << ", gain " << p.gain;
        for (int k = 0; k < peakCount; ++k)
            EXPECT_EQ(effect->engine.viewPeaks.value[k].load(), 0.0f);
    }
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}

// Only index 'TvHw' with a known sub-command and the pointer it expects
// does anything; everything else answers 0 and leaves the effect, the
// buffer and the shared skin as they were.
TEST_F(EditorPictureRequest, ForeignArgumentsAnswerZeroAndChangeNothing) {
    Buffer good(kWindowWidth, kWindowHeight, kWindowWidth);
    Buffer narrow(kWindowWidth - 1, kWindowHeight, kWindowWidth);
    Buffer low(kWindowWidth, kWindowHeight - 1, kWindowWidth);
    Buffer shortRows(kWindowWidth, kWindowHeight, kWindowWidth - 1);
    Buffer wrongSize(kWindowWidth, kWindowHeight, kWindowWidth);
    wrongSize.picture.size = VstInt32(sizeof(EditorPicture)) + 4;
    Buffer noPixels(kWindowWidth, kWindowHeight, kWindowWidth);
    noPixels.picture.pixels = nullptr;
    struct Case {
        const char* name;
        VstInt32 index;
        VstIntPtr value;
        Buffer* buffer;
    };
    const Case cases[] = {
        {"index 0", 0, kEditorDisplayTick, nullptr},
        {"another four-character index", fourCharCode('T', 'v', 'H', 'x'), kEditorDisplayTick, nullptr},
        {"another index, picture", fourCharCode('N', 'v', 'E', 'f'), kEditorDrawPicture, &good},
        {"sub-command 0", kEditorPictureTag, 0, nullptr},
        {"sub-command 3", kEditorPictureTag, 3, &good},
        {"sub-command -1", kEditorPictureTag, -1, nullptr},
        {"tick with a high bit set", kEditorPictureTag, kEditorDisplayTick + (VstIntPtr(1) << (sizeof(void*) * 8 - 2)),
         nullptr},
        {"tick with a pointer", kEditorPictureTag, kEditorDisplayTick, &good},
        {"picture without a buffer", kEditorPictureTag, kEditorDrawPicture, nullptr},
        {"picture, record of another size", kEditorPictureTag, kEditorDrawPicture, &wrongSize},
    };
    const int skins = openEditorCount();
    effect->engine.viewPeaks.value[peakAudioMaxLeft].store(0.5f);
    announceViewPeaksWrite(effect->engine);
    for (const Case& c : cases) {
        EXPECT_EQ(request(c.index, c.value, c.buffer != nullptr ? &c.buffer->picture : nullptr), 0) << c.name;
        EXPECT_EQ(effect->waveColumnIndex, 0) << c.name;
        EXPECT_EQ(effect->engine.viewPeaks.value[peakAudioMaxLeft].load(), 0.5f) << c.name;
        EXPECT_EQ(openEditorCount(), skins) << c.name << ": no off-screen editor made";
    }
    // Buffers that cannot take the picture: answered 0, not written.
    for (Buffer* b : {&narrow, &low, &shortRows, &noPixels}) {
        const EditorPicture asked = b->picture;
        EXPECT_EQ(request(kEditorPictureTag, kEditorDrawPicture, &b->picture), 0);
        EXPECT_EQ(b->picture.width, asked.width);
        EXPECT_EQ(b->picture.height, asked.height);
        for (std::uint32_t p : b->pixels)
            ASSERT_EQ(p, kUntouched);
    }
    for (std::uint32_t p : good.pixels)
        ASSERT_EQ(p, kUntouched);
    EXPECT_EQ(effect->waveColumnIndex, 0);
    EXPECT_EQ(request(kEditorPictureTag, kEditorDrawPicture, &good.picture), 1) << "the right request still works";
}

}  // namespace
