/*
 * Turns the text of a --set request into the raw number the plug-in stores, and raw numbers back
 * into the editor's wording. parseSetting splits the request, finds the name in parameterTable and
 * hands the value to the converter for that parameter's kind. A converter reads a number or word,
 * tests it and returns a raw value, or ends in refuse, which throws a usage error. force skips
 * checkRange and checkWhole, but not checkSendable. showParameter goes the other way. Help and
 * error texts take their limits from the same table as the tests, so the two stay in step.
 */
#include "host/ParameterNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Parameters.h"
#include "host/RenderError.h"

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 become where plain char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Strips blanks and tabs only. Text made of nothing else comes back empty, which parseNumber then
// rejects.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Ten significant digits without trailing zeros, so 500.0 reads 500. A float widened to double can
// still show its rounding: 0.1f reads 0.1000000015.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Does not return, so a converter may end in it with no return statement after it, as
// attackSetting does.
[[noreturn]] void refuse(const std::string& request, const std::string& why) {
    throw usageError("--set " + request + ": " + why);
}

// A decimal number, optionally followed by the unit (any case, spaces
// allowed between); false for anything else, infinities and NaN included.
bool parseNumber(std::string text, const std::string& unit, double& value) {
    text = trim(text);
    // Only the text is lowered here, so the unit must come in lower case; unitWord sees to that
    // for the table's units. The size test leaves a bare "ms" whole, and strtod then rejects it. A
    // missing unit is accepted, so a caller that must tell -6 from -6dB has to look for the unit
    // itself.
    if (!unit.empty() && text.size() > unit.size() && lower(text.substr(text.size() - unit.size())) == unit)
        text = trim(text.substr(0, text.size() - unit.size()));
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "10x" fails, and errno catches a number too large for a
    // double. value is written even when the result is false, so callers must not rely on it then.
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

bool isWhole(double value) { return value == std::floor(value); }

// What every converter checks last: the raw value must reach the plug-in
// as itself.
void checkSendable(const std::string& request, double raw) {
    // 0 and 1 themselves pass. There is no force flag, because a raw 0.5 would become floor(0.5 x
    // 1000 + 0.5) = 500 however much the user insists.
    if (raw > 0.0 && raw < 1.0)
        refuse(request, "the plug-in reads any value strictly between 0 and 1 as a host value (x 1000), so " +
                            number(raw) + " would arrive as " + number(std::floor(raw * 1000.0 + 0.5)));
}

// Both limits belong to the range. text is the range as the user reads it and may differ from low
// and high: thresholdSetting passes it with the signs turned.
void checkRange(const std::string& request, double value, double low, double high, const std::string& text,
                bool force) {
    if (!force && (value < low || value > high))
        refuse(request, "outside the editor's range " + text + " (--force sends it anyway)");
}

void checkWhole(const std::string& request, double value, const std::string& what, bool force) {
    if (!force && !isWhole(value))
        refuse(request, "the editor sets whole " + what + " only (--force sends fractions anyway)");
}

double needNumber(const std::string& request, const std::string& value, const std::string& unit,
                  const std::string& expected) {
    double v = 0.0;
    if (!parseNumber(value, unit, v))
        refuse(request, "expected " + expected);
    return v;
}

// The facts of a row as the texts below say them.
std::string unitText(const ParameterInfo& row) { return row.unit[0] != '\0' ? std::string(" ") + row.unit : ""; }
std::string unitWord(const ParameterInfo& row) { return lower(row.unit); }
std::string rangeText(const ParameterInfo& row) {
    return number(row.editorMin) + " .. " + number(row.editorMax) + unitText(row);
}
// Takes gate numbers counted from 0 and prints them as users count, so 0 and 3 read "Gate 1 ..
// Gate 4".
std::string gateRange(double first, double last) { return gateName(float(first)) + " .. " + gateName(float(last)); }

// The attack times of the codes: tenths up to the last tenths code, whole
// ms from the first whole code to the longest the editor sets.
double tenthStep() { return attackCodeMs(1.0); }
double longestTenths() { return attackCodeMs(kAttackTenthsCodes - 1.0); }
double shortestWhole() { return attackCodeMs(kAttackTenthsCodes); }
double longestAttack() { return attackCodeMs(parameterTable[paramAttack].editorMax); }

// A softgate floor in dB, to `decimals` places.
double floorDb(double thousandths, int decimals) {
    // Scales the dB value up, rounds it and scales it back: 500 gives -6.02 with two decimals and
    // -6 with one. thousandths must be above 0, since the logarithm of 0 is minus infinity.
    const double scale = std::pow(10.0, decimals);
    return std::round(20.0 * scale * std::log10(thousandths / 1000.0)) / scale;
}

// Extra words for choices and sources: the short words of the parameter
// table, and the renderer's own for no source.
using Alias = ShortWord;
constexpr const auto& kAliases = kShortWords;
constexpr const auto& kOwnWord = kOwnSourceWord;
constexpr const char kNoneWord[] = "none";

// "a, b or c", each name followed by its alias in brackets when it has one.
std::string choiceList(int index, bool withAliases) {
    const ParameterInfo& row = parameterTable[index];
    std::string list;
    for (int k = 0; k < row.nameCount; ++k) {
        // The test for the first name comes before the test for the last, so a list of one name
        // gets no separator.
        list += std::string(k == 0 ? "" : k == row.nameCount - 1 ? " or " : ", ") + row.names[k];
        for (const Alias& alias : kAliases)
            if (withAliases && alias.index == index && alias.choice == k)
                list += std::string(" (") + alias.word + ")";
    }
    return list;
}

// A whole number in the editor's range of a parameter, in its unit.
float wholeInEditorRange(const std::string& request, const std::string& value, int index, const std::string& expected,
                         const std::string& what, bool force) {
    const ParameterInfo& row = parameterTable[index];
    const double v = needNumber(request, value, unitWord(row), expected);
    // Comes before the tests that force can lift, so 0.5 is refused for the reason that holds, and
    // the user is not told to try --force where it would not help.
    checkSendable(request, v);
    checkWhole(request, v, what, force);
    checkRange(request, v, row.editorMin, row.editorMax, rangeText(row), force);
    return float(v);
}

// A name from a list, or its position as a number.
int listChoice(const std::string& request, const std::string& value, int index, bool force) {
    const ParameterInfo& row = parameterTable[index];
    // Only the request is lowered, so names and aliases must stand in the tables in lower case to
    // be found.
    const std::string wanted = lower(trim(value));
    for (int k = 0; k < row.nameCount; ++k)
        if (wanted == row.names[k])
            return k;
    for (const Alias& alias : kAliases)
        if (alias.index == index && wanted == alias.word)
            return alias.choice;
    // Words have been tried by now; what is left must be a position counted from 0.
    double v = 0.0;
    const std::string choices = choiceList(index, false);
    // Forced numbers still have to be list positions the plug-in can hold.
    if (!parseNumber(value, "", v) || !isWhole(v) || std::fabs(v) > 1e9)
        refuse(request, "expected " + choices);
    if (!force && (v < 0 || v >= row.nameCount))
        refuse(request, "expected " + choices + ", or 0 .. " + std::to_string(row.nameCount - 1) +
                            " (--force sends other numbers anyway)");
    // The 1e9 limit above keeps this cast within int even when force has let the number past the
    // end of the list.
    return int(v);
}

// "Gate n", "gate n" or n: gate number n - 1.
bool parseGateName(const std::string& value, double& gateNumber) {
    std::string text = lower(trim(value));
    // The prefix is trimmed as well as lowered so that "gate2" and "gate 2" both match;
    // parseNumber drops the blank left before the number.
    const std::string prefix = lower(trim(kGateNamePrefix));
    if (text.rfind(prefix, 0) == 0)
        text = text.substr(prefix.size());
    double n = 0.0;
    if (!parseNumber(text, "", n) || !isWhole(n))
        return false;
    // "Gate 3" becomes 2. A 0 is not stopped here and becomes -1; the callers test the range, as
    // they know about force.
    gateNumber = n - 1.0;
    return true;
}

float thresholdSetting(const std::string& request, const std::string& value, bool force) {
    // Shown as minus the value: -30 and 30 both mean 30 dB below full scale.
    const ParameterInfo& row = parameterTable[paramThreshold];
    // The sign goes before any test, so the checks see the value that will be sent.
    const double v = std::fabs(needNumber(request, value, unitWord(row), "a level in dB, e.g. -30"));
    checkSendable(request, v);
    // Negated for the message alone, because users read the level with a minus.
    const std::string shown = number(-row.editorMin) + " .. " + number(-row.editorMax) + unitText(row);
    checkRange(request, v, row.editorMin, row.editorMax, shown, force);
    return float(v);
}

float attackSetting(const std::string& request, const std::string& value, bool force) {
    const ParameterInfo& row = parameterTable[paramAttack];
    const double ms = needNumber(request, value, unitWord(row), "a time in ms, e.g. 0.5 or 10");
    // Tenths of a millisecond below the first whole time, whole
    // milliseconds from there on.
    const double code = attackMsCode(ms);
    // A time such as 0.3 has no exact binary form, so its code may land a hair off a whole number;
    // hence the 1e-6 tolerance and the rounding. The upper bound lies halfway to the first whole
    // time, so such noise cannot push the last fine time out. The result is a whole code and needs
    // no checkSendable.
    if (ms >= 0.0 && ms < (longestTenths() + shortestWhole()) / 2.0 && std::fabs(code - std::round(code)) < 1e-6)
        return float(std::round(code));
    if (ms >= shortestWhole() && isWhole(ms)) {
        // The table holds the limits as codes, so they go through attackCodeMs to be compared with
        // and shown as milliseconds.
        checkRange(request, ms, attackCodeMs(row.editorMin), longestAttack(),
                   number(attackCodeMs(row.editorMin)) + " .. " + number(longestAttack()) + unitText(row), force);
        return float(attackMsCode(ms));
    }
    // Neither this nor the refusal below asks about force: no code stands for such a time, so
    // there is nothing to send.
    if (ms < 0.0)
        refuse(request, "an attack time cannot be negative");
    // Names the neighbours on both sides: 0.25 ms gives 0.2 or 0.3, a time between the two scales
    // gives the ends of that gap, and 10.5 ms gives 10 or 11.
    const std::string nearest = ms < longestTenths() ? number(attackCodeMs(std::floor(code))) + " ms or " +
                                                           number(attackCodeMs(std::ceil(code))) + " ms"
                                : ms < shortestWhole()
                                    ? number(longestTenths()) + " ms or " + number(shortestWhole()) + " ms"
                                    : number(std::floor(ms)) + " ms or " + number(std::ceil(ms)) + " ms";
    refuse(request, "the plug-in has attack times of 0 .. " + number(longestTenths()) + " ms in steps of " +
                        number(tenthStep()) + " ms and whole ms from " + number(shortestWhole()) +
                        " ms on; nearest: " + nearest);
}

// Reads three notations, -6dB, 50% and 500, into thousandths of full gain. Only the dB form is
// rounded and leaves a note; the other two must hit a step exactly unless force is set.
ParameterSetting softgateSetting(const std::string& request, const std::string& value, bool force) {
    const ParameterInfo& row = parameterTable[paramSoftgate];
    ParameterSetting s;
    s.index = paramSoftgate;
    double v = 0.0;
    std::string text = lower(trim(value));
    // parseNumber also succeeds without the unit, so the search for "db" is what tells -6dB from a
    // plain -6.
    if (parseNumber(text, "db", v) && text.find("db") != std::string::npos) {
        // A level in dB: the nearest step of the gate state display.
        if (v > 0.0)
            refuse(request, "the floor cannot lie above full gain (0 dB)");
        const double thousandths = 1000.0 * std::pow(10.0, v / 20.0);
        // -6 dB is 1000 x 10^(-6/20) = 501.19 thousandths, taken to the nearest multiple of
        // kSoftgateStep. The limits are tested after rounding, so a level just past an end still
        // counts if it rounds onto the last step. force plays no part here.
        const int step = int(std::lround(thousandths / kSoftgateStep));
        if (step < kSoftgateLowestStep || step > kSoftgateHighestStep)
            refuse(request, "the editor's floors lie between " + number(floorDb(row.editorAfterMin, 2)) + " dB (" +
                                number(row.editorAfterMin) + ") and " + number(floorDb(row.editorMax, 2)) + " dB (" +
                                number(row.editorMax) + "); 0 closes the gate fully");
        s.raw = float(step * kSoftgateStep);
        s.note = "softgate " + trim(value) + " is sent as " + number(s.raw) + " (" + number(floorDb(s.raw, 1)) +
                 " dB), the nearest step";
        return s;
    }
    // One percent makes 10 raw units, so 50% becomes 500. The check for sendable values must
    // follow this conversion: 0.05% becomes 0.5 and is refused.
    if (parseNumber(text, "%", v) && text.find('%') != std::string::npos)
        v *= 10.0;
    else if (!parseNumber(text, "", v))
        refuse(request, "expected thousandths of full gain (e.g. 500), a percentage (50%) or a level in dB (-6dB)");
    checkSendable(request, v);
    if (!force) {
        const double steps = v / kSoftgateStep;
        // 0 is exempt from the lower limit because it stands apart from the steps, as the fully
        // closed gate.
        if (v != 0.0 && (steps < kSoftgateLowestStep || steps > kSoftgateHighestStep))
            refuse(request, "outside the editor's range " + number(row.editorMin) + " or " +
                                number(row.editorAfterMin) + " .. " + number(row.editorMax) +
                                " (--force sends it anyway)");
        // The range test has passed by now, so both neighbours named in the message can be set in
        // the editor.
        if (!isWhole(steps))
            refuse(request, "the editor sets the floor in steps of " + number(kSoftgateStep) +
                                "; nearest: " + number(std::floor(steps) * kSoftgateStep) + " or " +
                                number(std::ceil(steps) * kSoftgateStep) + " (--force sends it anyway)");
    }
    s.raw = float(v);
    return s;
}

// Returns a whole setting, not just a raw value, because the instance's own gate number is not
// known here: "internal" only sets ownGate and leaves raw at 0.
ParameterSetting sourceSetting(const std::string& request, const std::string& value, bool force) {
    ParameterSetting s;
    s.index = paramTriggerSource;
    const std::string text = lower(trim(value));
    const std::string gates = gateRange(0, kSyncGates - 1);
    double v = 0.0;
    if (text == kInternalSourceText || text == kOwnWord) {
        s.ownGate = true;
    } else if (text == kNoSourceText || text == kNoneWord) {
        s.raw = float(kTriggerSourceNone);
    } else if (parseGateName(value, v)) {
        if (!force && (v < 0 || v > kSyncGates - 1))
            refuse(request, "the editor offers " + gates + ", " + kInternalSourceText + " and " + kNoSourceText +
                                " (--force sends other numbers anyway)");
        // A whole number cannot fall strictly between 0 and 1, so no checkSendable is needed; the
        // same holds in gateSetting.
        s.raw = float(v);
    } else {
        refuse(request, std::string("expected ") + kInternalSourceText + ", " + kNoneWord + " (or " + kNoSourceText +
                            "), or a gate as the editor lists it: " + gates);
    }
    return s;
}

float gateSetting(const std::string& request, const std::string& value, bool force) {
    const ParameterInfo& row = parameterTable[paramGateNumber];
    const std::string gates = gateRange(row.editorMin, row.editorMax);
    double v = 0.0;
    if (!parseGateName(value, v))
        refuse(request, "expected a gate as users see it, " + gates);
    if (!force && (v < row.editorMin || v > row.editorMax))
        refuse(request, "outside the range " + gates + " (--force sends it anyway)");
    return float(v);
}

// This one test keeps spare rows out of the name list, the help and --set alike.
bool settable(int index) { return parameterTable[index].kind != ParameterKind::spare; }

}  // namespace

std::string settableNames() {
    std::string names;
    for (int k = 0; k < paramCount; ++k)
        if (settable(k))
            names += std::string(names.empty() ? "" : ", ") + parameterTable[k].name;
    return names;
}

ParameterSetting parseSetting(const std::string& assignment, bool force) {
    // Only the first equals sign splits, so the value may hold more of them. It is passed on
    // untrimmed, and the converters trim it.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        throw usageError("--set " + assignment + ": expected NAME=VALUE");
    const std::string name = lower(trim(assignment.substr(0, equals)));
    const std::string value = assignment.substr(equals + 1);
    const std::string& request = assignment;

    int index = -1;
    for (int k = 0; k < paramCount; ++k)
        if (settable(k) && name == parameterTable[k].name)
            index = k;
    if (index < 0)
        throw usageError("--set " + assignment + ": unknown parameter \"" + name + "\" (known: " + settableNames() +
                         ")");

    ParameterSetting s;
    s.index = index;
    // sourceSetting and softgateSetting return a complete ParameterSetting that replaces s, so
    // they must set index themselves; the others supply raw alone.
    switch (parameterTable[index].kind) {
    case ParameterKind::level:
        s.raw = thresholdSetting(request, value, force);
        break;
    case ParameterKind::attackCode:
        s.raw = attackSetting(request, value, force);
        break;
    case ParameterKind::time:
        s.raw = wholeInEditorRange(request, value, index, "a time in ms", "ms", force);
        break;
    case ParameterKind::triggerSource:
        s = sourceSetting(request, value, force);
        break;
    case ParameterKind::gateNumber:
        s.raw = gateSetting(request, value, force);
        break;
    case ParameterKind::whole:
        s.raw = wholeInEditorRange(request, value, index, "a whole number " + rangeText(parameterTable[index]),
                                   "numbers", force);
        break;
    case ParameterKind::floor:
        s = softgateSetting(request, value, force);
        break;
    case ParameterKind::choice:
        s.raw = float(listChoice(request, value, index, force));
        break;
    // Not reached, as the lookup above passes over spare rows; the case keeps the switch complete.
    case ParameterKind::spare:
        break;
    }
    // Set after the switch, because a converter that replaces s would wipe an earlier value.
    s.request = request;
    return s;
}

std::string settingsHelp() {
    // What each parameter is, in the renderer's words, around the table's facts.
    auto describe = [](int index) -> std::string {
        const ParameterInfo& row = parameterTable[index];
        switch (row.kind) {
        case ParameterKind::level:
            return row.unit + std::string(" below full scale, -30 or 30 alike (") + number(row.editorMin) + " .. " +
                   number(row.editorMax) + ")";
        case ParameterKind::attackCode:
            return row.unit + std::string(": 0 .. ") + number(longestTenths()) + " in steps of " + number(tenthStep()) +
                   ", or " + number(shortestWhole()) + " .. " + number(longestAttack()) + " whole";
        case ParameterKind::time:
            return row.unit + std::string(", ") + number(row.editorMin) + " .. " + number(row.editorMax);
        case ParameterKind::triggerSource:
            return std::string(kInternalSourceText) + ", " + kNoneWord + " (" + kNoSourceText + "), or " +
                   trim(kGateNamePrefix) + " N: the gate of track N";
        case ParameterKind::gateNumber:
            return "this track's own gate, " + gateRange(row.editorMin, row.editorMax);
        case ParameterKind::whole:
            return "wave view zoom of the editor, " + rangeText(row);
        case ParameterKind::floor:
            // The 22 blanks line the second line up with the first: 8 of indent plus the name
            // column of 14 built below.
            return "floor: " + number(row.editorMin) + " or " + number(row.editorAfterMin) + " .. " +
                   number(row.editorMax) + " thousandths of full gain\n" + std::string(22, ' ') + "in steps of " +
                   number(row.editorStep) + "; or 50%; or -6dB (nearest step)";
        // Any choice row but the release curve is labelled a trigger filter, so a new one needs
        // its own words here.
        case ParameterKind::choice:
            return std::string(index == paramReleaseCurve ? "release curve: " : "trigger filter: ") +
                   choiceList(index, true);
        case ParameterKind::spare:
            break;
        }
        return {};
    };
    std::string text;
    for (int k = 0; k < paramCount; ++k)
        if (settable(k)) {
            std::string name = parameterTable[k].name;
            // Pads to 14 characters, and leaves at least one blank after a longer name.
            name.resize(std::max<std::size_t>(name.size() + 1, 14), ' ');
            text += "        " + name + describe(k) + "\n";
        }
    return text;
}

int findProgram(const std::string& request, const std::vector<std::string>& names) {
    const std::string wanted = lower(trim(request));
    double v = 0.0;
    // A request that reads as a number is taken as a program number and not compared with the
    // names. The range is tested on the double, before the cast, so a huge number is refused and
    // cannot overflow int.
    if (parseNumber(wanted, "", v)) {
        if (isWhole(v) && v >= 0 && v < double(names.size()))
            return int(v);
        throw usageError("--program " + request + ": the programs are numbered 0 .. " +
                         std::to_string(int(names.size()) - 1));
    }
    // The first match wins when two programs share a name.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (lower(trim(names[k])) == wanted)
            return int(k);
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : ", ") + std::to_string(k) + " \"" + names[k] + "\"";
    throw usageError("--program " + request + ": no such program; the plug-in has " + list);
}

std::string gateName(float gateNumber) { return kGateNamePrefix + number(double(gateNumber) + 1.0); }

std::string showParameter(int index, float raw, float ownGate) {
    // An index outside the table has no row to read, so the value is shown bare.
    if (index < 0 || index >= paramCount)
        return number(raw);
    const ParameterInfo& row = parameterTable[index];
    switch (row.kind) {
    case ParameterKind::level:
        return number(-double(raw)) + unitText(row);
    case ParameterKind::attackCode:
        // Only whole codes from 0 up are shown as times; anything else appears as the code itself.
        if (raw >= 0.0f && isWhole(raw))
            return number(attackCodeMs(raw)) + unitText(row);
        return "code " + number(raw);
    case ParameterKind::time:
        return number(raw) + unitText(row);
    case ParameterKind::triggerSource:
        // Tested first, so a source equal to the instance's own gate reads as internal even if it
        // was set by number: with ownGate 2, raw 2 reads "internal" and raw 3 reads "Gate 4".
        if (raw == ownGate)
            return kInternalSourceText;
        if (raw == float(kTriggerSourceNone))
            return kNoSourceText;
        return gateName(raw);
    case ParameterKind::gateNumber:
        return gateName(raw);
    case ParameterKind::floor:
        if (raw == 0.0f)
            return "0 (closes fully)";
        // The logarithm needs a value above 0. 500 reads "500 (-6 dB)", while a negative value
        // drops to the bare number below.
        if (raw > 0.0f)
            return number(raw) + " (" + number(floorDb(raw, 1)) + " dB)";
        return number(raw);
    case ParameterKind::choice:
        // Tested before the cast and the lookup, as a forced setting may hold a number that has no
        // name.
        if (raw >= 0.0f && raw < float(row.nameCount) && isWhole(raw))
            return row.names[int(raw)];
        return number(raw);
    case ParameterKind::whole:
    case ParameterKind::spare:
        break;
    }
    return number(raw);
}
