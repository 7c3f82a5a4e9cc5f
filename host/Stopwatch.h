// Adds the wall-clock time of a scope to a running total, for --time; when
// off, it reads no clock (the render loop would read several per block).
#pragma once

#include <chrono>

class Stopwatch {
public:
    explicit Stopwatch(double& total, bool on = true)
        : sum(total),
          running(on),
          start(on ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point()) {}
    ~Stopwatch() {
        if (running)
            sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    double& sum;
    bool running;
    std::chrono::steady_clock::time_point start;
};
