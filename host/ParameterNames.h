// The parameters as a musician reads them in the editor, converted to and
// from the raw values the plug-in stores: threshold in dB (shown as minus
// the value), attack, hold and release in ms, the trigger source as
// "Gate n", "internal" or "-----", curve and filter by name.
//
// The plug-in's setter reads any value strictly between 0 and 1 as a host
// value (raw / 1000), so such a raw value can never be sent as itself; the
// conversions refuse every request that would end up there.
#pragma once

#include <string>
#include <vector>

// One --set, ready for the plug-in.
struct ParameterSetting {
    int index = 0;
    float raw = 0.0f;      // the value sent, unless ownGate
    bool ownGate = false;  // source=internal: the instance's own gate number
    std::string request;   // "name=value" as written
    std::string note;      // set when the value was rounded to the editor's steps
};

// Converts "name=value". Values outside the editor's ranges are refused
// unless force is set; values the plug-in cannot receive are always refused.
// Throws a usage error naming the problem.
ParameterSetting parseSetting(const std::string& assignment, bool force);

// The names --set accepts, in parameter order.
std::string settableNames();

// The lines of --help that say what each name takes, in parameter order.
std::string settingsHelp();

// The program a --program request names: a number 0 .. count - 1 or a
// program name, case-insensitive. Throws a usage error listing the programs.
int findProgram(const std::string& request, const std::vector<std::string>& names);

// A raw value as the editor shows it, e.g. "-30 dB", "0.5 ms", "Gate 2",
// "internal", "logarithmic". ownGate is the instance's gate number.
std::string showParameter(int index, float raw, float ownGate);

// The trigger source as users name gates: gate number n reads "Gate n+1".
std::string gateName(float gateNumber);
