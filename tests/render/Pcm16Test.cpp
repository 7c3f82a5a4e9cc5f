// The renderer's own 16-bit conversions against libsndfile's, in every file
// type it uses them for: what libsndfile writes for floats with clipping on
// must be what the renderer's conversion gives, and what it reads as floats
// must be the renderer's s / 32768, sample for sample.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "host/Pcm16.h"

namespace {

// Runs each container type through a real file on disk and compares libsndfile's result with the
// functions from host/Pcm16.h. The write test converts a list of awkward floats in memory, lets
// libsndfile store the same floats, and reads the file back as shorts. The read test stores every
// 16-bit value and reads it back as floats. Both tests share the type table and a fixture that
// gives each test a fresh temporary directory, where a file must be closed after writing before it
// is reopened.
struct Type {
    const char* name;
    int format;
};

// Only the container half of the format: the tests OR in SF_FORMAT_PCM_16. The name serves as
// trace label and file extension.
const Type kTypes[] = {
    {"wav", SF_FORMAT_WAV},   {"wavex", SF_FORMAT_WAVEX}, {"aiff", SF_FORMAT_AIFF}, {"w64", SF_FORMAT_W64},
    {"rf64", SF_FORMAT_RF64}, {"caf", SF_FORMAT_CAF},     {"au", SF_FORMAT_AU},     {"raw", SF_FORMAT_RAW},
};

float fromBits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Floats around every place where the 16-bit result changes or a rounding
// decides: each step k / 32768 and each half step with their neighbours,
// ties of x 2^31 near zero, values beyond full scale, the special values,
// and random bit patterns.
std::vector<float> awkwardFloats() {
    std::vector<float> v;
    for (int k = -32769; k <= 32768; ++k)
        for (double at : {double(k), k + 0.5}) {
            // Exact, since k + 0.5 needs at most 17 significant bits and a float holds 24: k = 1
            // gives 1/32768, then 1.5/32768. The nextafter targets of -2 and 2 lie outside all
            // these values, so they give the adjacent float below and above.
            const float x = float(at / 32768.0);
            v.push_back(std::nextafter(x, -2.0f));
            v.push_back(x);
            v.push_back(std::nextafter(x, 2.0f));
        }
    for (int m = -2000; m <= 2000; ++m)
        v.push_back(float((m + 0.5) / 2147483648.0));
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : {0.0f, -0.0f, 1e-40f, -1e-40f, 1e-30f, -1e-30f, 1.0f, -1.0f, 1.5f, -1.5f, 1e10f, -1e10f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()})
        v.push_back(x);
    // A fixed seed and wrapping 32-bit arithmetic give the same patterns on every run, so a
    // failure can be repeated.
    std::uint32_t seed = 1;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v.push_back(fromBits(seed));
    }
    // The write test splits the list into stereo pairs, so its length must be even.
    if (v.size() % 2 != 0)
        v.push_back(0.0f);
    return v;
}

class Pcm16Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so the string has to be a modifiable local.
        std::string base = (std::filesystem::temp_directory_path() / "hw-pcm16-XXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        dir = base;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const Type& t) const { return (dir / (std::string("samples.") + t.name)).string(); }

    std::filesystem::path dir;
};

TEST_F(Pcm16Conversion, WritingGivesTheSamplesLibsndfileWritesForFloats) {
    const std::vector<float> floats = awkwardFloats();
    const int frames = int(floats.size() / 2);
    std::vector<float> left(floats.size() / 2), right(floats.size() / 2);
    // Even entries go left and odd ones right, so interleaving restores the list's order and one
    // index i fits floats, stereo, mono and written alike.
    for (int i = 0; i < frames; ++i)
        left[std::size_t(i)] = floats[std::size_t(2 * i)], right[std::size_t(i)] = floats[std::size_t(2 * i + 1)];
    std::vector<std::int16_t> stereo(floats.size()), mono(floats.size());
    interleavePcm16(left.data(), right.data(), stereo.data(), frames);
    convertPcm16(floats.data(), mono.data(), int(floats.size()));

    for (const Type& t : kTypes) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(isPlainPcm16(t.format | SF_FORMAT_PCM_16));
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = 44100;
        info.format = t.format | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path(t).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // Without clipping libsndfile may wrap values beyond full scale instead of holding them at
        // the limits.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        ASSERT_EQ(sf_writef_float(file, floats.data(), frames), frames);
        sf_close(file);

        SF_INFO back = info;  // a raw file reads with the format it was written with
        file = sf_open(path(t).c_str(), SFM_READ, &back);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // Read as shorts, the stored samples arrive without another float conversion that could
        // hide a difference.
        std::vector<std::int16_t> written(floats.size());
        ASSERT_EQ(sf_readf_short(file, written.data(), frames), frames);
        sf_close(file);
        // Stops after five mismatches per type; the failures are non-fatal, so the remaining types
        // still run.
        int wrong = 0;
        for (std::size_t i = 0; i < floats.size() && wrong < 5; ++i)
            if (written[i] != stereo[i] || written[i] != mono[i] || written[i] != floatToPcm16(floats[i])) {
                ADD_FAILURE() << "float " << floats[i] << ": libsndfile writes " << written[i]
                              << ", the renderer's conversion gives " << stereo[i] << " (stereo) " << mono[i]
                              << " (mono)";
                ++wrong;
            }
    }
}

TEST_F(Pcm16Conversion, ReadingGivesTheFloatsLibsndfileReads) {
    // Index i holds i - 32768, so the values run from -32768 to 32767.
    std::vector<std::int16_t> every(65536);
    for (int i = 0; i < 65536; ++i)
        every[std::size_t(i)] = std::int16_t(i - 32768);
    for (const Type& t : kTypes) {
        SCOPED_TRACE(t.name);
        SF_INFO info{};
        info.channels = 1;
        info.samplerate = 44100;
        info.format = t.format | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path(t).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        ASSERT_EQ(sf_writef_short(file, every.data(), 65536), 65536);
        sf_close(file);
        SF_INFO back = info;
        file = sf_open(path(t).c_str(), SFM_READ, &back);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> read(65536);
        ASSERT_EQ(sf_readf_float(file, read.data(), 65536), 65536);
        sf_close(file);
        // Comparing bits also tells 0.0 from -0.0, which a float comparison would treat as equal.
        // The first mismatch ends the whole test, including the types still to come.
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(read[std::size_t(i)]),
                      std::bit_cast<std::uint32_t>(pcm16ToFloat(every[std::size_t(i)])))
                << "sample " << every[std::size_t(i)];
    }
}

}  // namespace
