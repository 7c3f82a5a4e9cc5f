// Writing beside the render loop: frames are collected in chunks, and each
// full chunk goes to a thread of its own that hands it to the sink (the
// encoder and the file system), while the render loop carries on with the
// next blocks. Three buffers turn: one being filled, one waiting, one being
// written; the render loop waits only when the writer falls two chunks behind.
// Chunks hold floats, or 16-bit samples converted as they are collected
// (host/Pcm16.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundWriter {
public:
    enum class Samples { float32, pcm16 };
    // Takes `count` interleaved frames of floats or of int16_t, as the
    // writer was made; false when they could not be written.
    using Sink = std::function<bool(const void* frames, std::size_t count)>;

    BackgroundWriter(std::size_t chunkFrames, int channels, Samples samples, Sink sink);
    // Stops the thread; whatever was not written yet is dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Collects frames (a single channel takes the left one); false once the
    // sink has failed.
    bool write(const float* left, const float* right, int frames);
    // Writes the rest and waits for the thread; false when anything failed.
    bool finish();
    // Seconds the thread spent in the sink.
    double busySeconds();

private:
    // One chunk's interleaved samples, in the one vector its kind uses.
    struct Chunk {
        std::vector<float> floats;
        std::vector<std::int16_t> shorts;
        const void* data() const {
            return floats.empty() ? static_cast<const void*>(shorts.data()) : static_cast<const void*>(floats.data());
        }
    };
    Chunk makeChunk() const;
    bool handOver();
    void run();

    const std::size_t chunkFrames;
    const std::size_t channels;
    const Samples kind;
    Sink sink;

    Chunk filling;  // render loop's side
    std::size_t fillingFrames = 0;

    std::mutex lock;
    std::condition_variable changed;
    Chunk waiting;  // guarded by lock
    std::size_t waitingFrames = 0;
    bool hasWaiting = false;
    bool stopping = false;
    bool failed = false;
    double busy = 0.0;

    std::thread thread;
};
