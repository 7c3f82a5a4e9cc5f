/*
 * Translates between command ids and look-ahead times by scanning lookAheadItems; the first match
 * wins.
 */
#include "core/LookAhead.h"

bool lookAheadForCommand(int commandId, std::uint32_t& lookAheadMs) {
    for (const LookAheadItem& item : lookAheadItems)
        if (item.command == commandId) {
            lookAheadMs = item.ms;
            return true;
        }
    // Without a match the caller's lookAheadMs stays unchanged.
    return false;
}

int checkedLookAheadCommand(std::uint32_t lookAheadMs) {
    for (const LookAheadItem& item : lookAheadItems)
        if (item.ms == lookAheadMs)
            return item.command;
    return 0;
}
