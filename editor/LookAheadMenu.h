// The "Look Ahead" submenu's commands and the times they choose: item k of
// lookAheadItems offers kLookAheadTimes[k].
#pragma once

#include <cstdint>
#include <iterator>

#include "core/LookAhead.h"
#include "resources/ContextMenu.h"

static_assert(std::size(lookAheadItems) == std::size(kLookAheadTimes), "one menu item per look-ahead time");

// The time a menu command selects; false for any other command id.
inline bool lookAheadForCommand(int commandId, std::uint32_t& lookAheadMs) {
    for (std::size_t k = 0; k < std::size(lookAheadItems); ++k)
        if (lookAheadItems[k].command == commandId) {
            lookAheadMs = kLookAheadTimes[k];
            return true;
        }
    return false;
}

// The command whose item carries the check mark for a time, or 0 when no
// item matches it (a stored time no item offers).
inline int checkedLookAheadCommand(std::uint32_t lookAheadMs) {
    for (std::size_t k = 0; k < std::size(lookAheadItems); ++k)
        if (kLookAheadTimes[k] == lookAheadMs)
            return lookAheadItems[k].command;
    return 0;
}
