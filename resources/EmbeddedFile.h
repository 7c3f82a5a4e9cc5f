// A file built into the Linux library as bytes (resources/Embed.cmake writes
// the tables), found by its resource id.
#pragma once

#include <cstddef>

struct EmbeddedFile {
    int id;
    const unsigned char* bytes;
    std::size_t size;
};
