// The bundle's description in Turtle, written from the port layout
// (lv2/Lv2Ports.h), the parameter table and the program table: the build
// runs tools/Lv2BundleTool.cpp, which writes these texts into
// hushwarden.lv2/, so no port, range, label or preset value is kept by hand.
#pragma once

#include <string>

// manifest.ttl: the plug-in with its binary and the presets.
std::string lv2ManifestTurtle(const std::string& binaryName);
// hushwarden.ttl: the plug-in, its ports and its version (LV2 has no major
// version: it is part of the URI).
std::string lv2PluginTurtle(int minorVersion, int microVersion);
// presets.ttl: the nine programs, as their values set the ports.
std::string lv2PresetsTurtle();
// The URI of program `index`'s preset.
std::string lv2PresetUri(int index);
