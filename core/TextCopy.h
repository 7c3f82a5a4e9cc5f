// Bounded copies into host buffers.
#pragma once

#include <cstddef>

// Copies text into a buffer of `capacity` characters, cutting it so that the
// terminating zero always fits. Nothing is written when buffer is null or
// capacity is 0; a null text copies as an empty one.
inline void copyText(char* buffer, std::size_t capacity, const char* text) {
    if (buffer == nullptr || capacity == 0)
        return;
    std::size_t n = 0;
    if (text != nullptr)
        while (n + 1 < capacity && text[n] != '\0') {
            buffer[n] = text[n];
            ++n;
        }
    buffer[n] = '\0';
}
