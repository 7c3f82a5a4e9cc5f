// The editor's context menu: its resource id, its command ids, its item
// texts and its structure. resources/hushwarden.rc builds the Windows menu
// from these macros (the resource compiler reads this header through its
// preprocessor, which knows no constants); the code reads the constants
// below and builds the same menu from the same item list.
#pragma once

#define HW_CONTEXT_MENU 126
#define HW_MENU_TITLE "Hushwarden"
#define HW_MENU_LOOK_AHEAD "Look Ahead"
#define HW_COMMAND_LOOK_AHEAD_0MS 40002
#define HW_COMMAND_LOOK_AHEAD_5MS 40003
#define HW_COMMAND_LOOK_AHEAD_10MS 40004
#define HW_COMMAND_INFO 40005
#define HW_COMMAND_HELP 40006
#define HW_TEXT_LOOK_AHEAD_0MS "0 ms"
#define HW_TEXT_LOOK_AHEAD_5MS "5 ms"
#define HW_TEXT_LOOK_AHEAD_10MS "10 ms"
#define HW_TEXT_INFO "Info"
#define HW_TEXT_HELP "Help"

// The menu's one popup, item by item, for the resource script and the code
// to spell out each in its own terms: SUBMENU(text, items) opens a submenu
// of that many items and END_SUBMENU closes it, ITEM(text, command) is a
// command and SEPARATOR a separator line.
#define HW_CONTEXT_MENU_ITEMS(SUBMENU, END_SUBMENU, ITEM, SEPARATOR) \
    SUBMENU(HW_MENU_LOOK_AHEAD, 3)                                   \
    ITEM(HW_TEXT_LOOK_AHEAD_0MS, HW_COMMAND_LOOK_AHEAD_0MS)          \
    ITEM(HW_TEXT_LOOK_AHEAD_5MS, HW_COMMAND_LOOK_AHEAD_5MS)          \
    ITEM(HW_TEXT_LOOK_AHEAD_10MS, HW_COMMAND_LOOK_AHEAD_10MS)        \
    END_SUBMENU                                                      \
    SEPARATOR                                                        \
    ITEM(HW_TEXT_INFO, HW_COMMAND_INFO)                              \
    ITEM(HW_TEXT_HELP, HW_COMMAND_HELP)

#ifndef RC_INVOKED
#include <cstdint>

enum MenuCommand : int {
    lookAheadCommand0ms = HW_COMMAND_LOOK_AHEAD_0MS,
    lookAheadCommand5ms = HW_COMMAND_LOOK_AHEAD_5MS,
    lookAheadCommand10ms = HW_COMMAND_LOOK_AHEAD_10MS,
    infoCommand = HW_COMMAND_INFO,
    helpCommand = HW_COMMAND_HELP,
};

// The items of the "Look Ahead" submenu, in menu order (the editor pairs
// them with the look-ahead times, in the same order).
struct LookAheadItem {
    MenuCommand command;
    const char* text;
};
inline constexpr LookAheadItem lookAheadItems[] = {
    {lookAheadCommand0ms, HW_TEXT_LOOK_AHEAD_0MS},
    {lookAheadCommand5ms, HW_TEXT_LOOK_AHEAD_5MS},
    {lookAheadCommand10ms, HW_TEXT_LOOK_AHEAD_10MS},
};
#endif
