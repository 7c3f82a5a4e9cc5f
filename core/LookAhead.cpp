#include "core/LookAhead.h"

bool lookAheadForCommand(int commandId, std::uint32_t& lookAheadMs) {
    switch (commandId) {
    case lookAheadCommand0ms: lookAheadMs = 0; return true;
    case lookAheadCommand5ms: lookAheadMs = 5; return true;
    case lookAheadCommand10ms: lookAheadMs = 10; return true;
    default: return false;
    }
}

int checkedLookAheadCommand(std::uint32_t lookAheadMs) {
    switch (lookAheadMs) {
    case 0: return lookAheadCommand0ms;
    case 5: return lookAheadCommand5ms;
    case 10: return lookAheadCommand10ms;
    default: return 0;
    }
}
