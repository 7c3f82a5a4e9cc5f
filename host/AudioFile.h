// Reading and writing audio files through libsndfile: WAV, AIFF, FLAC, Ogg,
// MP3 and whatever else the library reads, mono or stereo, at any sample rate.
// Samples travel as 32-bit floats with full scale at +-1.0.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/BackgroundWriter.h"
#include "host/PendingFile.h"

// An input file opened for reading from start to end.
class AudioReader {
public:
    // Throws when the file cannot be opened, is not audio libsndfile knows,
    // or has more than two channels.
    explicit AudioReader(const std::string& path);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    const std::string& path() const { return filePath; }
    int channels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    long long frames() const { return info.frames; }
    int format() const { return info.format; }

    // Reads up to `frames` frames into two channels (a mono file fills both
    // with the same samples) and returns how many were read; 0 at the end.
    int read(float* left, float* right, int frames);

private:
    std::string filePath;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    // Decoded frames not handed out yet: the file is read in large chunks,
    // whatever the block size, to keep the system calls few. A plain 16-bit
    // file is read as its samples and converted here (host/Pcm16.h).
    bool pcm16 = false;
    std::vector<float> chunk;
    std::vector<std::int16_t> chunk16;
    std::size_t chunkFrames = 0;
    std::size_t chunkPosition = 0;
};

// An output file, written to a temporary file beside its name and moved
// there by commit; destroyed uncommitted, it leaves nothing behind. The
// encoding and writing run on a thread of their own (BackgroundWriter).
class AudioWriter {
public:
    // expectedFrames, when known, lets the file system reserve the space.
    AudioWriter(const std::string& path, int format, int channels, int sampleRate, long long expectedFrames = 0);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    const std::string& path() const { return pending.path(); }
    int channels() const { return channelCount; }

    // Writes `frames` frames; a mono file takes the left channel.
    void write(const float* left, const float* right, int frames);
    // Writes what is buffered and completes the file under its temporary name.
    void finish();
    // Moves the finished file to its name.
    void commit() { pending.commit(); }
    // Seconds the writing thread spent encoding and writing.
    double writingSeconds() { return background->busySeconds(); }

private:
    [[noreturn]] void fail();

    PendingFile pending;
    SNDFILE* file = nullptr;
    int channelCount;
    std::unique_ptr<BackgroundWriter> background;
};
