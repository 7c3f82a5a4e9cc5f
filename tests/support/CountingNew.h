// Replaces the global allocation functions of the binary that includes this
// header (include it in exactly one file) so that tests and benchmarks can
// count allocations. `countNew(size)` decides what is counted.
#pragma once

#include <cstdlib>
#include <new>

void countNew(std::size_t size) noexcept;

inline void* countedAllocation(std::size_t size) noexcept {
    countNew(size);
    return std::malloc(size ? size : 1);
}

void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = countedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
// These allocation functions hand out malloc's memory, so free is the match;
// GCC cannot see that the replaced operator new is this file's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
