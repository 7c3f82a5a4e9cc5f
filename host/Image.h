// An RGB picture in memory with the few drawing operations the plot needs,
// written out as PNG through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    std::uint8_t r, g, b;
};

class Image {
public:
    Image(int width, int height, Colour background);

    int width() const { return w; }
    int height() const { return h; }

    void pixel(int x, int y, Colour c);
    void fill(int x, int y, int width, int height, Colour c);
    // A vertical run from y0 to y1, either order, both included.
    void column(int x, int y0, int y1, Colour c);
    void row(int x0, int x1, int y, Colour c);
    // Every other pixel of a row.
    void dottedRow(int x0, int x1, int y, Colour c);
    // Text in the pixel font, each pixel drawn as scale x scale; returns
    // the x after the last character.
    int text(int x, int y, const std::string& s, Colour c, int scale = 1);
    static int textWidth(const std::string& s, int scale = 1);

    // Throws when the file cannot be written.
    void writePng(const std::string& path) const;

private:
    int w;
    int h;
    std::vector<std::uint8_t> rgb;
};
