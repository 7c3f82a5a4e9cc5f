/*
 * Decodes input files into left and right float blocks and encodes float blocks into output files,
 * both through libsndfile. The reader serves blocks of whatever size is asked from a decoded chunk
 * that it refills when it runs dry. The writer passes its frames to a BackgroundWriter, whose
 * thread calls back with chunks for the encoder, so an encoding error reaches the caller only on a
 * later write or on finish. finish has to come before commit, because it drains that thread and
 * closes the file. Failures surface as RenderError.
 */
#include "host/AudioFile.h"

#include <algorithm>

#include "host/OutputFormat.h"
#include "host/Pcm16.h"
#include "host/RenderError.h"

namespace {

constexpr std::size_t kChunkFrames = 32768;

}  // namespace

AudioReader::AudioReader(const std::string& path) : filePath(path) {
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw RenderError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2) {
        int channels = info.channels;
        // A constructor that throws runs no destructor, so the handle must be closed here before
        // the exception leaves.
        sf_close(file);
        file = nullptr;
        throw RenderError(path + " has " + std::to_string(channels) +
                          " channels; only mono and stereo files can be gated");
    }
    if (info.samplerate <= 0) {
        sf_close(file);
        file = nullptr;
        throw RenderError(path + " has no valid sample rate");
    }
    pcm16 = isPlainPcm16(info.format);
}

AudioReader::~AudioReader() {
    if (file != nullptr)
        sf_close(file);
}

int AudioReader::read(float* left, float* right, int frames) {
    const std::size_t channels = std::size_t(info.channels);
    int done = 0;
    while (done < frames) {
        // The chunk is used up, so refill it. A block may straddle two chunks: with 1000-frame
        // blocks, the 33rd takes the last 768 frames of one chunk and 232 of the next.
        if (chunkPosition == chunkFrames) {
            sf_count_t got;
            if (pcm16) {
                // libsndfile counts frames here, not samples, so the buffer needs room for one
                // value per channel and frame.
                chunk16.resize(kChunkFrames * channels);
                got = sf_readf_short(file, chunk16.data(), sf_count_t(kChunkFrames));
            } else {
                chunk.resize(kChunkFrames * channels);
                got = sf_readf_float(file, chunk.data(), sf_count_t(kChunkFrames));
            }
            // Zero frames can mean the end of the file or a failure; only the library's error
            // state tells them apart.
            if (got <= 0 && sf_error(file) != SF_ERR_NO_ERROR)
                throw RenderError("cannot read " + filePath + ": " + sf_strerror(file));
            // At the end both counters become 0, so they stay equal and a later call asks the
            // library again and returns 0.
            chunkFrames = got > 0 ? std::size_t(got) : 0;
            chunkPosition = 0;
            if (chunkFrames == 0)
                break;
        }
        const int n = int(std::min(std::size_t(frames - done), chunkFrames - chunkPosition));
        float* const l = left + done;
        float* const r = right + done;
        if (pcm16) {
            const std::int16_t* from = chunk16.data() + chunkPosition * channels;
            if (channels == 1) {
                for (int i = 0; i < n; ++i)
                    l[i] = r[i] = pcm16ToFloat(from[i]);
            } else {
                for (int i = 0; i < n; ++i) {
                    l[i] = pcm16ToFloat(from[2 * i]);
                    r[i] = pcm16ToFloat(from[2 * i + 1]);
                }
            }
        } else {
            const float* from = chunk.data() + chunkPosition * channels;
            if (channels == 1) {
                std::copy_n(from, n, l);
                std::copy_n(from, n, r);
            } else {
                for (int i = 0; i < n; ++i) {
                    l[i] = from[2 * i];
                    r[i] = from[2 * i + 1];
                }
            }
        }
        chunkPosition += std::size_t(n);
        done += n;
    }
    return done;
}

namespace {

// Bytes per sample of an uncompressed encoding, 0 for the others.
int sampleBytes(int format) {
    // The format word combines container and encoding; the mask leaves the encoding alone.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Estimated bytes of sample data, without headers: 1000 stereo frames of 24-bit PCM give 1000 * 2
// * 3 = 6000. The result is 0, no estimate, for other containers, for encodings without a fixed
// sample size and when the frame count is 0.
long long expectedSize(int format, int channels, long long frames) {
    const int type = format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_AIFF)
        return 0;
    return frames * channels * sampleBytes(format);
}

}  // namespace

AudioWriter::AudioWriter(const std::string& path, int format, int channels, int sampleRate, long long expectedFrames)
    : pending(path, expectedSize(format, channels, expectedFrames)), channelCount(channels) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    file = sf_open(pending.temporaryPath().c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw RenderError("cannot write " + path + " as " + describeFormat(format) + ": " + sf_strerror(nullptr));
    // Integer files clip at full scale rather than wrap around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // No PEAK chunk in float files: libsndfile would scan every sample for it.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // The sinks below run on the writing thread and capture the bare handle, so the file must stay
    // open until that thread has been joined.
    SNDFILE* sndfile = file;
    if (isPlainPcm16(format))
        background = std::make_unique<BackgroundWriter>(
            kChunkFrames, channels, BackgroundWriter::Samples::pcm16, [sndfile](const void* frames, std::size_t count) {
                // A short count means that part of the chunk was not written, which the sink
                // reports as a failure.
                return sf_writef_short(sndfile, static_cast<const short*>(frames), sf_count_t(count)) ==
                       sf_count_t(count);
            });
    else
        background = std::make_unique<BackgroundWriter>(
            kChunkFrames, channels, BackgroundWriter::Samples::float32,
            [sndfile](const void* frames, std::size_t count) {
                return sf_writef_float(sndfile, static_cast<const float*>(frames), sf_count_t(count)) ==
                       sf_count_t(count);
            });
}

AudioWriter::~AudioWriter() {
    // Joins the thread first, since it may still be inside the sink using the handle. After a
    // completed finish the handle is null and nothing is closed twice.
    background.reset();
    if (file != nullptr)
        sf_close(file);
}

void AudioWriter::write(const float* left, const float* right, int frames) {
    if (!background->write(left, right, frames))
        fail();
}

void AudioWriter::finish() {
    // Joins the thread on success, so nothing else uses the handle when it is closed below.
    if (!background->finish())
        fail();
    // Closing can still write data and fail, so its status counts. The handle is gone afterwards:
    // it is cleared before the throw to keep the destructor off it, and the message comes from the
    // status number.
    int status = sf_close(file);
    file = nullptr;
    if (status != 0)
        throw RenderError("cannot write " + path() + ": " + sf_error_number(status));
}

// Reads the error text from the handle, so it may be called only while the file is open.
void AudioWriter::fail() { throw RenderError("cannot write " + path() + ": " + sf_strerror(file)); }
