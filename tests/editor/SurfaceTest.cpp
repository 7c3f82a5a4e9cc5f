// The software drawing operations: exact pixels on small surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace {

constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};
constexpr Colour kBlack{0, 0, 0};

// The surface as rows of characters: '.' for black, 'x' for anything else.
std::string picture(const Surface& s) {
    // Colours are lost here, so tests that care which colour was drawn check it separately with
    // colourAt.
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x)
            out += s.pixel(x, y) == 0 ? '.' : 'x';
        out += '\n';
    }
    return out;
}

// Each pixel a different value: x + 16 y, in all three channels' bytes.
void numberPixels(Surface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.row(y)[x] = std::uint32_t(x + 16 * y) * 0x010101u;
}

TEST(Surface, NewSurfaceIsBlackAndReadsZeroOutsideItself) {
    Surface s(3, 2);
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(picture(s), "...\n...\n");
    // With the whole surface red, a zero read outside it cannot be mistaken for a neighbouring
    // pixel.
    s.fillRect(s.bounds(), kRed);
    EXPECT_EQ(s.pixel(-1, 0), 0u);
    EXPECT_EQ(s.pixel(3, 0), 0u);
    EXPECT_EQ(s.pixel(0, 2), 0u);
    EXPECT_EQ(s.colourAt(2, 1), kRed);
}

TEST(Surface, ImpossibleSizesGiveAnEmptySurfaceThatIgnoresDrawing) {
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{20000, 2}}) {
        Surface s(w, h);
        EXPECT_FALSE(s.valid()) << w << " x " << h;
        // Drawing on a surface that was refused its size must do nothing, lines as well as fills.
        s.fillRect({0, 0, 5, 5}, kRed);
        s.moveTo(0, 0);
        s.lineTo(4, 4);
        EXPECT_EQ(s.pixel(0, 0), 0u);
    }
}

TEST(Surface, FillCoversRightAndBottomExclusiveAndStopsAtTheEdges) {
    Surface s(5, 4);
    s.fillRect({1, 1, 3, 3}, kRed);
    // Reaches past the top and right edges; only columns 3 and 4 of row 0 are left of it.
    s.fillRect({3, -2, 9, 1}, kGreen);
    EXPECT_EQ(picture(s), "...xx\n.xx..\n.xx..\n.....\n");
    EXPECT_EQ(s.colourAt(4, 0), kGreen);
}

TEST(Surface, CopyAndOrCombineChannelsBitwise) {
    struct Case {
        RasterOp op;
        std::uint32_t expected;
    };
    // The bytes overlap only in part, so the three results differ: copy gives 0x003C55FF, and
    // gives 0x0030440F, or gives 0x00FCDDFF.
    const std::uint32_t dst = 0x00F0CC0F, src = 0x003C55FF;
    for (const Case& c :
         {Case{RasterOp::copy, src}, Case{RasterOp::bitAnd, dst & src}, Case{RasterOp::bitOr, dst | src}}) {
        Surface a(2, 1), b(2, 1);
        a.row(0)[0] = a.row(0)[1] = dst;
        b.row(0)[0] = b.row(0)[1] = src;
        a.copyFrom(1, 0, 1, 1, b, 0, 0, c.op);
        EXPECT_EQ(a.pixel(0, 0), dst) << "the pixel outside the rectangle stays";
        EXPECT_EQ(a.pixel(1, 0), c.expected) << "op " << int(c.op);
    }
}

TEST(Surface, CopyIsCutToBothSurfaces) {
    Surface src(4, 4), dst(4, 4);
    numberPixels(src);
    // Source rectangle hanging off the top left, destination off the bottom right.
    dst.copyFrom(2, 2, 4, 4, src, -1, -1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The source starts at column -1, so its column 0 lands on destination column 2 + 1 =
            // 3, the last one there is. Rows work out the same way.
            const bool covered = x >= 3 && y >= 3;  // only source pixel (0, 0) exists and fits
            EXPECT_EQ(dst.pixel(x, y), covered ? src.pixel(x - 3, y - 3) : 0u) << x << "," << y;
        }
}

TEST(Surface, CopyWithinOneSurfaceMovesThePictureInEitherDirection) {
    struct Case {
        int dx, dy, sx, sy;
    };
    // Split: column 2 excluded, so that each row is copied in two runs.
    for (bool split : {false, true})
        for (const Case& c :
             {Case{0, 0, 1, 0}, Case{1, 0, 0, 0}, Case{0, 0, 0, 1}, Case{0, 1, 0, 0}, Case{1, 1, 0, 0}}) {
            Surface s(6, 5), original(6, 5);
            numberPixels(s);
            numberPixels(original);
            // The clip guards only the destination. Column 2 keeps its old pixels but is still
            // read as a source: in the shift to the left, column 1 receives what column 2 held.
            if (split)
                s.excludeClip({2, 0, 3, 5});
            s.copyFrom(c.dx, c.dy, 5, 4, s, c.sx, c.sy);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    // Compared with the untouched second surface, since s has already overwritten
                    // part of its own source.
                    const bool kept = split && c.dx + x == 2;
                    ASSERT_EQ(s.pixel(c.dx + x, c.dy + y),
                              kept ? original.pixel(2, c.dy + y) : original.pixel(c.sx + x, c.sy + y))
                        << "shift (" << c.dx - c.sx << "," << c.dy - c.sy << ") at " << x << "," << y
                        << (split ? ", split" : "");
                }
        }
}

TEST(Surface, BitmapIsDrawnAtTheGivenSizeWithoutStretching) {
    Surface bitmap(3, 3), s(6, 6);
    bitmap.fillRect(bitmap.bounds(), kRed);
    // The width stops at the 2 columns asked for, the height at the bitmap's 3 rows although 5 are
    // asked for.
    s.drawBitmap(bitmap, 1, 1, 2, 5);  // narrower than the bitmap, taller than it
    EXPECT_EQ(picture(s), "......\n.xx...\n.xx...\n.xx...\n......\n......\n");
}

// Each line from (0, 0) unless given; the end point is never drawn.
TEST(Surface, LinesRunFromTheCurrentPointAndLeaveOutTheEndPoint) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        const char* expected;
    };
    // The two shallow cases show how ties fall: a line lying exactly between two rows stays on the
    // row it is coming from. Forwards, column 1 is at 0.5 and is drawn in row 0; backwards, column
    // 3 is at 1.5 and is drawn in row 2. The same two points therefore give different pixels in
    // each direction.
    const Case cases[] = {
        {"horizontal", 0, 1, 4, 1, ".....\nxxxx.\n.....\n"},
        {"vertical upwards", 2, 2, 2, 0, ".....\n..x..\n..x..\n"},
        {"diagonal", 0, 0, 3, 3, "x....\n.x...\n..x..\n"},
        {"shallow", 0, 0, 4, 2, "xx...\n..xx.\n.....\n"},
        {"backwards shallow", 4, 2, 0, 0, ".....\n.xx..\n...xx\n"},
        {"a point", 1, 1, 1, 1, ".....\n.....\n.....\n"},
    };
    for (const Case& c : cases) {
        Surface s(5, 3);
        s.setPen(kRed);
        s.moveTo(c.x0, c.y0);
        s.lineTo(c.x1, c.y1);
        EXPECT_EQ(picture(s), c.expected) << c.name;
    }
}

TEST(Surface, ConsecutiveLinesJoinWithoutGapsAndEndPointsMoveTheCurrentPoint) {
    Surface s(4, 4);
    s.setPen(kGreen);
    // Only the first line needs moveTo. Each lineTo leaves the current point at its end, so the
    // corner (3, 0), left out by the first line, is drawn as the start of the second. The last end
    // point, (0, 3), stays black.
    s.moveTo(0, 0);
    s.lineTo(3, 0);
    s.lineTo(3, 3);
    s.lineTo(0, 3);
    EXPECT_EQ(picture(s), "xxxx\n...x\n...x\n.xxx\n");
    EXPECT_EQ(s.colourAt(0, 0), kGreen);
}

// A steep line of 32 rows and 10 columns, as the linear release of the
// parameter graph draws it: one pixel per row, each column reached once
// its exact position is more than half a pixel away.
TEST(Surface, SteepLinesTakeOnePixelPerRowRoundedToTheNearestColumn) {
    Surface s(12, 40);
    s.setPen(kRed);
    s.moveTo(0, 6);
    s.lineTo(10, 38);
    for (int y = 0; y < 40; ++y) {
        int drawn = 0, column = -1;
        for (int x = 0; x < 12; ++x)
            if (s.pixel(x, y) != 0) {
                ++drawn;
                column = x;
            }
        // The line starts in row 6 and leaves out its end point in row 38, so it covers rows 6 to
        // 37.
        if (y < 6 || y >= 38) {
            EXPECT_EQ(drawn, 0) << "row " << y;
            continue;
        }
        ASSERT_EQ(drawn, 1) << "row " << y;
        // The exact column is (y - 6) x 10 / 32, or (y - 6) x 20 / 64. Adding 31 instead of 32
        // rounds an exact half down: row 8 is at 0.625 and gives 71 / 64 = 1, while row 14 is at
        // 2.5 and gives 191 / 64 = 2.
        EXPECT_EQ(column, ((y - 6) * 20 + 31) / 64) << "row " << y;
    }
}

TEST(Surface, ExcludedRectanglesAreLeftAloneUntilTheClipIsCleared) {
    Surface s(6, 3);
    s.excludeClip({1, 0, 3, 2});
    // Exclusions add up: in row 1 the first covers columns 1 and 2, this one columns 2 to 4, and
    // together they leave only columns 0 and 5.
    s.excludeClip({2, 1, 5, 3});  // overlapping the first
    s.fillRect(s.bounds(), kRed);
    EXPECT_EQ(picture(s), "x..xxx\nx....x\nxx...x\n");

    Surface source(6, 3);
    source.fillRect(source.bounds(), kGreen);
    Surface t(6, 3);
    t.excludeClip({0, 0, 3, 3});
    t.copyFrom(0, 0, 6, 3, source, 0, 0);
    t.setPen(kRed);
    t.moveTo(0, 1);
    // Column 6 is one past the surface, but as the end point is left out, the line still reaches
    // column 5, the last one.
    t.lineTo(6, 1);
    t.setPixel(1, 2, kRed);
    EXPECT_EQ(picture(t), "...xxx\n...xxx\n...xxx\n") << "copies, lines and pixels honour the clip";
    EXPECT_EQ(t.colourAt(4, 0), kGreen);
    EXPECT_EQ(t.colourAt(4, 1), kRed);

    t.clearClip();
    t.fillRect(t.bounds(), kRed);
    EXPECT_EQ(picture(t), "xxxxxx\nxxxxxx\nxxxxxx\n");
}

TEST(Surface, AnEmptyExclusionChangesNothing) {
    Surface s(3, 3);
    // Top and bottom are both 2, so the rectangle spans a column but no rows.
    s.excludeClip({1, 2, 2, 2});
    s.fillRect(s.bounds(), kRed);
    EXPECT_EQ(picture(s), "xxx\nxxx\nxxx\n");
}

// A 24-bit DIB of 3 x 2 pixels (rows padded to 12 bytes) in both row orders.
std::vector<unsigned char> dib(bool topDown) {
    // A 40-byte header, then two rows of 3 x 3 = 9 colour bytes, each padded to 12.
    std::vector<unsigned char> d(40 + 24, 0);
    // Writes the lowest byte first whatever the machine's own byte order. The shift is done
    // unsigned, so -2 is stored as FE FF FF FF.
    auto put32 = [&d](int at, std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            d[std::size_t(at + k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
    };
    put32(0, 40);
    put32(4, 3);
    // A negative height marks the rows as stored top first.
    put32(8, topDown ? -2 : 2);
    d[12] = 1;
    d[14] = 24;
    // Stored rows: the first is the bottom row unless top-down. Pixels are B, G, R.
    const unsigned char stored[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
    // Bytes 9 to 11 of each stored row stay zero; a decoder that did not skip them would read the
    // second row three bytes too early.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 9; ++k)
            d[std::size_t(40 + 12 * r + k)] = stored[r][k];
    return d;
}

TEST(Dib, RowsComeOutTopFirstInBothStoredOrders) {
    for (bool topDown : {false, true}) {
        const std::vector<unsigned char> d = dib(topDown);
        Surface s;
        ASSERT_TRUE(decodeDib(d.data(), d.size(), s));
        ASSERT_EQ(s.width(), 3);
        ASSERT_EQ(s.height(), 2);
        // The first stored pixel is the bytes 1, 2, 3 in the order B, G, R, hence red 3, green 2,
        // blue 1.
        const Colour firstStored{3, 2, 1}, secondStored{12, 11, 10};
        EXPECT_EQ(s.colourAt(0, topDown ? 0 : 1), firstStored) << (topDown ? "top-down" : "bottom-up");
        EXPECT_EQ(s.colourAt(0, topDown ? 1 : 0), secondStored);
        EXPECT_EQ(s.colourAt(2, topDown ? 0 : 1), (Colour{9, 8, 7}));
    }
}

TEST(Dib, TruncatedOrUnsupportedDataIsRefused) {
    std::vector<unsigned char> d = dib(false);
    Surface s;
    // The missing byte is only padding of the last row, yet the data is refused although every
    // colour byte is there.
    EXPECT_FALSE(decodeDib(d.data(), d.size() - 1, s)) << "one byte short";
    // The size is passed in full again from here, so the bit count alone is the reason for the
    // refusal.
    d[14] = 8;
    EXPECT_FALSE(decodeDib(d.data(), d.size(), s)) << "palette bitmaps";
    EXPECT_FALSE(decodeDib(nullptr, 0, s));
}

}  // namespace
