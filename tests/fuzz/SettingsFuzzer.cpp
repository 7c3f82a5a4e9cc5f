// The settings file's text as anybody might have left it. Whatever it holds,
// the parser answers; a value it accepts survives being written as we write
// it and read back; and the file reader agrees with the parser.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/SettingsFile.h"

namespace {

std::string scratchFile;

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto folder = std::filesystem::temp_directory_path() / ("hw-fuzz-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    scratchFile = (folder / "settings.ini").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint32_t ms = 0xA5A5A5A5u;
    const bool parsed = parseLookAheadSettings(text, ms);
    if (!parsed)
        check(ms == 0xA5A5A5A5u);  // no value means nothing stored
    else
        check(text.find("lookAhead") != std::string_view::npos);

    if (parsed) {
        std::uint32_t again = 0;
        check(writeLookAheadFile(scratchFile, ms));
        check(readLookAheadFile(scratchFile, again) && again == ms);
    }

    // The file reader on the same bytes, now and then (files cost time).
    if (size > 0 && data[0] % 8 == 0) {
        std::FILE* f = std::fopen(scratchFile.c_str(), "wb");
        check(f != nullptr);
        check(std::fwrite(data, 1, size, f) == size);
        std::fclose(f);
        std::uint32_t fromFile = 0xA5A5A5A5u, fromText = 0xA5A5A5A5u;
        const bool read = readLookAheadFile(scratchFile, fromFile);
        // Files longer than any we write are refused whole.
        const bool expected = size <= 4096 && parseLookAheadSettings(text, fromText);
        check(read == expected);
        check(!read || fromFile == fromText);
    }
    return 0;
}
