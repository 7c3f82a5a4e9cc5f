// Reads a fuzzer's bytes as a stream of small values. Past the end every
// read gives zero, so a decoder never needs to check for the end itself
// except to stop its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool done() const { return at >= size; }
    std::size_t left() const { return size - at; }

    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t u16() { return std::uint16_t(byte() | byte() << 8); }
    std::uint32_t u32() { return std::uint32_t(u16()) | std::uint32_t(u16()) << 16; }
    std::int32_t i32() { return std::int32_t(u32()); }

    // A small whole number most of the time, any 32-bit one now and then.
    std::int32_t smallOrAny() {
        const std::uint8_t b = byte();
        return b < 240 ? std::int32_t(b) - 16 : i32();
    }

    // Values a host might send: whole numbers of the editor's ranges, host
    // values between 0 and 1, the awkward floats, or any bit pattern.
    float value() {
        static constexpr float special[] = {0.0f,
                                            -0.0f,
                                            1.0f,
                                            0.5f,
                                            1e-40f,
                                            -1e-40f,
                                            1e30f,
                                            -1e30f,
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::max(),
                                            std::numeric_limits<float>::denorm_min(),
                                            2147483648.0f,
                                            16.0f,
                                            999.0f};
        const std::uint8_t kind = byte();
        if (kind < 96)
            return float(std::int32_t(u16()) - 1000);
        if (kind < 128)
            return float(u16()) / 65536.0f;
        if (kind < 192)
            return special[byte() % (sizeof special / sizeof special[0])];
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // Up to n bytes as text, stopped at the first zero.
    std::size_t text(char* out, std::size_t n) {
        std::size_t k = 0;
        while (k < n && !done()) {
            const char c = char(byte());
            if (c == '\0')
                break;
            out[k++] = c;
        }
        return k;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};
