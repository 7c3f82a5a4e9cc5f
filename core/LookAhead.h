// The look-ahead time: the per-user setting behind the editor's "Look Ahead"
// menu.
#pragma once

#include <cstdint>

// The times the editor offers, in ms, in its menu's order. Stored times
// may be others: each is used as it is.
inline constexpr std::uint32_t kLookAheadTimes[] = {0, 5, 10};

// The stored setting; false when there is none or it cannot be read or
// parsed. Never fails in any other way.
bool readLookAheadSetting(std::uint32_t& lookAheadMs);

// Stores the setting for the user. A failure is silent: the caller's
// instance keeps its new time, later instances read whatever is stored.
void storeLookAheadSetting(std::uint32_t lookAheadMs);
