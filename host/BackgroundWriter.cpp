/*
 * Moves sample chunks from the render loop to a writing thread by swapping buffers, so no samples
 * are copied under the lock. write fills one chunk, handOver swaps it into the waiting slot, and
 * run swaps it out and calls the sink. One mutex guards the slot and the flags, and one condition
 * variable signals both directions. A sink failure is permanent and ends the thread.
 */
#include "host/BackgroundWriter.h"

#include <algorithm>
#include <chrono>

#include "host/Pcm16.h"

// The thread is the last member declared, so everything run touches is already constructed when it
// starts.
BackgroundWriter::BackgroundWriter(std::size_t frames, int channelCount, Samples samples, Sink destination)
    : chunkFrames(frames),
      channels(std::size_t(channelCount)),
      kind(samples),
      sink(std::move(destination)),
      filling(makeChunk()),
      waiting(makeChunk()),
      thread([this] { run(); }) {}

BackgroundWriter::Chunk BackgroundWriter::makeChunk() const {
    Chunk c;
    if (kind == Samples::pcm16)
        c.shorts.resize(chunkFrames * channels);
    else
        c.floats.resize(chunkFrames * channels);
    return c;
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        // Emptying the slot makes run leave instead of writing the waiting chunk; a chunk already
        // in the sink is still completed before the join returns.
        hasWaiting = false;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

bool BackgroundWriter::write(const float* left, const float* right, int frames) {
    for (int done = 0; done < frames;) {
        const int n = int(std::min(std::size_t(frames - done), chunkFrames - fillingFrames));
        if (kind == Samples::pcm16) {
            std::int16_t* to = filling.shorts.data() + fillingFrames * channels;
            if (channels == 1)
                convertPcm16(left + done, to, n);
            else
                interleavePcm16(left + done, right + done, to, n);
        } else if (channels == 1) {
            std::copy_n(left + done, n, filling.floats.data() + fillingFrames);
        } else {
            float* to = filling.floats.data() + fillingFrames * channels;
            for (int i = 0; i < n; ++i) {
                to[2 * i] = left[done + i];
                to[2 * i + 1] = right[done + i];
            }
        }
        fillingFrames += std::size_t(n);
        done += n;
        // After a failure the chunk stays full, so a further call copies nothing and returns false
        // again.
        if (fillingFrames == chunkFrames && !handOver())
            return false;
    }
    return true;
}

bool BackgroundWriter::handOver() {
    std::unique_lock<std::mutex> guard(lock);
    // Waits for a free slot. The failure test is needed because a thread that has ended will never
    // empty it.
    changed.wait(guard, [this] { return !hasWaiting || failed; });
    if (failed)
        return false;
    std::swap(filling, waiting);
    waitingFrames = fillingFrames;
    hasWaiting = true;
    fillingFrames = 0;
    guard.unlock();
    changed.notify_all();
    return true;
}

bool BackgroundWriter::finish() {
    // The last chunk is usually only partly full; its frame count travels with it in
    // waitingFrames.
    if (fillingFrames > 0 && !handOver())
        return false;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !hasWaiting || failed; });
        stopping = true;
    }
    changed.notify_all();
    thread.join();
    // After the join no other thread can change the flag, so it is read without the lock.
    return !failed;
}

double BackgroundWriter::busySeconds() {
    std::lock_guard<std::mutex> guard(lock);
    return busy;
}

void BackgroundWriter::run() {
    Chunk writing = makeChunk();
    for (;;) {
        std::size_t frames = 0;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [this] { return hasWaiting || stopping; });
            // A waiting chunk goes before a stop request, so this is reached only with an empty
            // slot.
            if (!hasWaiting)
                return;
            std::swap(writing, waiting);
            frames = waitingFrames;
            hasWaiting = false;
        }
        changed.notify_all();
        const auto start = std::chrono::steady_clock::now();
        // The sink runs without the lock, so the render loop can fill and hand over the next chunk
        // meanwhile.
        const bool ok = sink(writing.data(), frames);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard<std::mutex> guard(lock);
            busy += seconds;
            failed = failed || !ok;
        }
        // Wakes a render loop waiting for the slot, which has to learn of a failure.
        changed.notify_all();
        if (!ok)
            return;
    }
}
