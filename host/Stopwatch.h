// Adds the wall-clock time of a scope to a running total, for --time.
#pragma once

#include <chrono>

class Stopwatch {
public:
    explicit Stopwatch(double& total) : sum(total), start(std::chrono::steady_clock::now()) {}
    ~Stopwatch() { sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    double& sum;
    std::chrono::steady_clock::time_point start;
};
