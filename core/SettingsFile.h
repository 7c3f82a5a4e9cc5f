// The look-ahead setting as a per-user file on Linux:
// $XDG_CONFIG_HOME/TavroPlugIns/Hushwarden/settings.ini (~/.config when the
// variable is unset, empty or not an absolute path), one line lookAhead=N
// with N in decimal milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The settings file's path, or an empty string when no home can be found.
std::string lookAheadSettingsPath();

// Reads lookAhead=N from the file's text. False when no such line exists or
// N is not a decimal number of 0 .. 4294967295.
bool parseLookAheadSettings(std::string_view text, std::uint32_t& lookAheadMs);

// Reads and parses a file; false when it is missing, unreadable, not a
// regular file (a FIFO, a device or a folder is never waited on), larger
// than any settings file we write could be, or malformed.
bool readLookAheadFile(const std::string& path, std::uint32_t& lookAheadMs);

// Writes the file through a temporary file and a rename, creating the
// folders it needs; false on any failure (nothing half-written is left).
bool writeLookAheadFile(const std::string& path, std::uint32_t lookAheadMs);
