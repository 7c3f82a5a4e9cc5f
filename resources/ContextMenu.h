// The editor's context menu: its resource id, its command ids and its item
// texts. resources/hushwarden.rc builds the Windows menu from these macros
// (the resource compiler reads this header through its preprocessor, which
// knows no constants); the code reads the constants below.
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

#ifndef RC_INVOKED
constexpr int kContextMenuId = HW_CONTEXT_MENU;
inline constexpr const char kContextMenuTitle[] = HW_MENU_TITLE;
inline constexpr const char kLookAheadMenuText[] = HW_MENU_LOOK_AHEAD;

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

// The items after the submenu and a separator.
inline constexpr const char kInfoMenuText[] = HW_TEXT_INFO;
inline constexpr const char kHelpMenuText[] = HW_TEXT_HELP;
#endif
