// The input as the plug-in gates it: delayed by the reported latency, silent
// before. The meters and the gain estimate compare each output frame with
// the input frame it came from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class DelayedCopy {
public:
    explicit DelayedCopy(int frames) : left(std::size_t(frames)), right(std::size_t(frames)) {}

    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) {
        const std::size_t length = left.size();
        if (length == 0) {
            std::copy_n(inLeft, n, outLeft);
            std::copy_n(inRight, n, outRight);
            return;
        }
        // Each frame leaves the ring as the frame `length` later enters it,
        // in at most two runs per lap.
        for (int done = 0; done < n;) {
            const int count = int(std::min(std::size_t(n - done), length - position));
            std::copy_n(left.data() + position, count, outLeft + done);
            std::copy_n(right.data() + position, count, outRight + done);
            std::copy_n(inLeft + done, count, left.data() + position);
            std::copy_n(inRight + done, count, right.data() + position);
            position = (position + std::size_t(count)) % length;
            done += count;
        }
    }

private:
    std::vector<float> left, right;
    std::size_t position = 0;
};
