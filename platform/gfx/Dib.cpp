// Device-independent bitmaps as Windows keeps them in a module's resources
// and in .bmp files after the file header.
#include <cstring>

#include "platform/gfx/Gfx.h"

namespace {

// Builds the value byte by byte, lowest first, so neither the machine's byte order nor the
// alignment of p matters: 28 00 00 00 (hex) gives 40.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool decodeDib(const unsigned char* data, std::size_t size, Surface& surface) {
    if (data == nullptr || size < 40)
        return false;
    const std::uint32_t headerSize = le32(data);
    const std::int32_t width = std::int32_t(le32(data + 4));
    const std::int32_t rawHeight = std::int32_t(le32(data + 8));
    const int bits = le16(data + 14);
    const std::uint32_t compression = le32(data + 16);
    const std::uint32_t paletteSize = le32(data + 32);
    // INT32_MIN has no positive counterpart in 32 bits, so the negation below could not hold it. A
    // header no longer than the data keeps size - headerSize from wrapping round.
    if (headerSize < 40 || headerSize > size || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return false;
    if ((bits != 24 && bits != 32) || compression != 0 || paletteSize != 0)
        return false;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    // Stored rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and
    // (15 + 3) & ~3 gives 16.
    const std::size_t stride = (std::size_t(width) * std::size_t(bits) / 8 + 3) & ~std::size_t(3);
    if (size - headerSize < stride * std::size_t(height))
        return false;
    if (!surface.create(width, height))
        return false;
    const unsigned char* pixels = data + headerSize;
    const int bytes = bits / 8;
    for (int y = 0; y < height; ++y) {
        // A positive stored height means the bottom row comes first: with height 3, output row 0
        // reads stored row 2.
        const unsigned char* src = pixels + stride * std::size_t(topDown ? y : height - 1 - y);
        std::uint32_t* out = surface.row(y);
        // Pixels are stored blue, green, red; at 32 bits the step of four passes over the fourth
        // byte, which is ignored.
        for (int x = 0; x < width; ++x, src += bytes)
            out[x] = Colour{src[2], src[1], src[0]}.word();
    }
    return true;
}
