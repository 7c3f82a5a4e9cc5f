// The "Look Ahead" submenu's commands and the times they stand for.
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/LookAheadMenu.h"

// The loop starts ms at 99, a value that matches none of the offered times, so a refused command
// that still wrote a time would show up in the second check of each case.
TEST(LookAheadMenu, EachItemChoosesItsTimeAndNoOtherCommandChoosesOne) {
    struct Case {
        int command;
        bool chooses;
        std::uint32_t ms;
    };
    const Case cases[] = {
        {lookAheadCommand0ms, true, 0},
        {lookAheadCommand5ms, true, 5},
        {lookAheadCommand10ms, true, 10},
        {infoCommand, false, 0},
        {helpCommand, false, 0},
        {0, false, 0},
        {40001, false, 0},
        {-40003, false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t ms = 99;
        EXPECT_EQ(lookAheadForCommand(c.command, ms), c.chooses) << "command " << c.command;
        EXPECT_EQ(ms, c.chooses ? c.ms : 99u) << "command " << c.command;
    }
}

// A result of 0 means that no item is checked. The times 1, 7 and 20 lie below, between and above
// offered ones and must not be matched to the nearest; 4294967295 is the largest value the type
// holds.
TEST(LookAheadMenu, OnlyTheOfferedTimesCarryACheckMark) {
    const struct {
        std::uint32_t ms;
        int checked;
    } cases[] = {
        {0, lookAheadCommand0ms}, {5, lookAheadCommand5ms}, {10, lookAheadCommand10ms}, {1, 0}, {7, 0}, {20, 0},
        {4294967295u, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(checkedLookAheadCommand(c.ms), c.checked) << c.ms << " ms";
}
