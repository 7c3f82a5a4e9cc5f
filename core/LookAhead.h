// The look-ahead time: the per-user setting behind the "Look Ahead" menu.
#pragma once

#include <cstdint>

#include "resources/ContextMenu.h"

// The time a menu command selects; false for any other command id.
bool lookAheadForCommand(int commandId, std::uint32_t& lookAheadMs);

// The command whose item carries the check mark for a time, or 0 when no
// item matches it (a stored time no item offers).
int checkedLookAheadCommand(std::uint32_t lookAheadMs);

// The stored setting; false when there is none or it cannot be read or
// parsed. Never fails in any other way.
bool readLookAheadSetting(std::uint32_t& lookAheadMs);

// Stores the setting for the user. A failure is silent: the caller's
// instance keeps its new time, later instances read whatever is stored.
void storeLookAheadSetting(std::uint32_t lookAheadMs);
