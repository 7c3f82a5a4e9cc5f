// One word shared between threads without locks.
//
// Working values, engine state that the editor reads and the process-wide
// tables cross threads as single aligned words. Every access is a whole-word
// relaxed load or store; nothing is ever read-modified-written, and no order
// between different words is relied on. (The one word that is, the count of
// outside writes into the view's extremes, is declared with them in
// GateEngine.h.)
#pragma once

#include <atomic>

template <class T>
class Relaxed {
public:
    constexpr Relaxed() noexcept : word(T{}) {}
    constexpr Relaxed(T initial) noexcept : word(initial) {}
    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    T load() const noexcept { return word.load(std::memory_order_relaxed); }
    void store(T value) noexcept { word.store(value, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "shared words must be lock-free");
    std::atomic<T> word;
};
