// The LV2 UI's description in Turtle, added to the bundle's manifest by the
// build (tools/Lv2BundleTool.cpp): the editor as an X11 UI in a library of
// its own, what it needs of a host and what it offers.
#pragma once

#include <string>

inline constexpr char kLv2UiUri[] = "urn:tavro:hushwarden:ui";

// The UI, its binary `binaryName` and the plug-in's pointer to it.
std::string lv2UiTurtle(const std::string& binaryName);
