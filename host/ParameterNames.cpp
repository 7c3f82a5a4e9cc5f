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

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

[[noreturn]] void refuse(const std::string& request, const std::string& why) {
    throw usageError("--set " + request + ": " + why);
}

// A decimal number, optionally followed by the unit (any case, spaces
// allowed between); false for anything else, infinities and NaN included.
bool parseNumber(std::string text, const std::string& unit, double& value) {
    text = trim(text);
    if (!unit.empty() && text.size() > unit.size() && lower(text.substr(text.size() - unit.size())) == unit)
        text = trim(text.substr(0, text.size() - unit.size()));
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

bool isWhole(double value) { return value == std::floor(value); }

// What every converter checks last: the raw value must reach the plug-in
// as itself.
void checkSendable(const std::string& request, double raw) {
    if (raw > 0.0 && raw < 1.0)
        refuse(request, "the plug-in reads any value strictly between 0 and 1 as a host value (x 1000), so " +
                            number(raw) + " would arrive as " + number(std::floor(raw * 1000.0 + 0.5)));
}

struct Range {
    double low;
    double high;
    const char* text;  // as the editor shows it
};

void checkRange(const std::string& request, double value, const Range& range, bool force) {
    if (!force && (value < range.low || value > range.high))
        refuse(request, std::string("outside the editor's range ") + range.text + " (--force sends it anyway)");
}

void checkWhole(const std::string& request, double value, const char* what, bool force) {
    if (!force && !isWhole(value))
        refuse(request, std::string("the editor sets whole ") + what + " only (--force sends fractions anyway)");
}

double needNumber(const std::string& request, const std::string& value, const std::string& unit,
                  const char* expected) {
    double v = 0.0;
    if (!parseNumber(value, unit, v))
        refuse(request, std::string("expected ") + expected);
    return v;
}

// A whole number in the editor's range of a parameter (from the parameter
// table), in the given unit ("ms", or "" for a bare number).
float wholeInEditorRange(const std::string& request, const std::string& value, ParameterIndex index,
                         const std::string& unit, const char* expected, const char* what, bool force) {
    const double v = needNumber(request, value, unit, expected);
    checkSendable(request, v);
    checkWhole(request, v, what, force);
    const ParameterInfo& info = parameterTable[index];
    const std::string text = number(info.editorMin) + " .. " + number(info.editorMax) + (unit.empty() ? "" : " " + unit);
    checkRange(request, v, {info.editorMin, info.editorMax, text.c_str()}, force);
    return float(v);
}

// A name from a list, or its position as a number.
int listChoice(const std::string& request, const std::string& value, const char* const* names, int count,
               bool force) {
    const std::string wanted = lower(trim(value));
    for (int k = 0; k < count; ++k)
        if (wanted == names[k] || (k == 1 && names == kReleaseCurveNames && wanted == "log"))
            return k;
    double v = 0.0;
    std::string choices;
    for (int k = 0; k < count; ++k)
        choices += std::string(k == 0 ? "" : k == count - 1 ? " or " : ", ") + names[k];
    if (!parseNumber(value, "", v) || !isWhole(v))
        refuse(request, "expected " + choices);
    if (!force && (v < 0 || v >= count))
        refuse(request, "expected " + choices + ", or 0 .. " + std::to_string(count - 1) +
                            " (--force sends other numbers anyway)");
    return int(v);
}

// "Gate n", "gate n" or n: gate number n - 1.
bool parseGateName(const std::string& value, double& gateNumber) {
    std::string text = lower(trim(value));
    if (text.rfind("gate", 0) == 0)
        text = text.substr(4);
    double n = 0.0;
    if (!parseNumber(text, "", n) || !isWhole(n))
        return false;
    gateNumber = n - 1.0;
    return true;
}

float attackCode(const std::string& request, double ms, bool force) {
    // Tenths of a millisecond below 1 ms, whole milliseconds from there on.
    const double code = attackMsCode(ms);
    if (ms >= 0.0 && ms < 0.95 && std::fabs(code - std::round(code)) < 1e-6)
        return float(std::round(code));
    if (ms >= 1.0 && isWhole(ms)) {
        checkRange(request, ms, {0, 60, "0 .. 60 ms"}, force);
        return float(attackMsCode(ms));
    }
    if (ms < 0.0)
        refuse(request, "an attack time cannot be negative");
    std::string nearest = ms < 0.9 ? number(std::floor(code) / 10.0) + " ms or " +
                                         number(std::ceil(code) / 10.0) + " ms"
                          : ms < 1.0 ? std::string("0.9 ms or 1 ms")
                                     : number(std::floor(ms)) + " ms or " + number(std::ceil(ms)) + " ms";
    refuse(request, "the plug-in has attack times of 0 .. 0.9 ms in steps of 0.1 ms and whole ms from 1 ms on; "
                    "nearest: " + nearest);
}

ParameterSetting softgateSetting(const std::string& request, const std::string& value, bool force) {
    ParameterSetting s;
    s.index = paramSoftgate;
    double v = 0.0;
    std::string text = lower(trim(value));
    if (parseNumber(text, "db", v) && text.find("db") != std::string::npos) {
        // A level in dB: the nearest step of the gate state display.
        if (v > 0.0)
            refuse(request, "the floor cannot lie above full gain (0 dB)");
        const double thousandths = 1000.0 * std::pow(10.0, v / 20.0);
        const int step = int(std::lround(thousandths / kSoftgateStep));
        if (step < kSoftgateLowestStep || step > kSoftgateHighestStep)
            refuse(request, "the editor's floors lie between -30.1 dB (31.25) and -0.07 dB (992.1875); 0 closes "
                            "the gate fully");
        s.raw = float(step * kSoftgateStep);
        s.note = "softgate " + trim(value) + " is sent as " + number(s.raw) + " (" +
                 number(std::round(200.0 * std::log10(s.raw / 1000.0)) / 10.0) + " dB), the nearest step";
        return s;
    }
    if (parseNumber(text, "%", v) && text.find('%') != std::string::npos)
        v *= 10.0;
    else if (!parseNumber(text, "", v))
        refuse(request, "expected thousandths of full gain (e.g. 500), a percentage (50%) or a level in dB (-6dB)");
    checkSendable(request, v);
    if (!force) {
        const double steps = v / kSoftgateStep;
        if (v != 0.0 && (steps < kSoftgateLowestStep || steps > kSoftgateHighestStep))
            refuse(request, "outside the editor's range 0 or 31.25 .. 992.1875 (--force sends it anyway)");
        if (!isWhole(steps))
            refuse(request, "the editor sets the floor in steps of 7.8125; nearest: " +
                                number(std::floor(steps) * kSoftgateStep) + " or " +
                                number(std::ceil(steps) * kSoftgateStep) + " (--force sends it anyway)");
    }
    s.raw = float(v);
    return s;
}

}  // namespace

std::string settableNames() {
    std::string names;
    for (int k = 0; k < paramSpare; ++k)
        names += std::string(k == 0 ? "" : ", ") + parameterTable[k].name;
    return names;
}

ParameterSetting parseSetting(const std::string& assignment, bool force) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        throw usageError("--set " + assignment + ": expected NAME=VALUE");
    const std::string name = lower(trim(assignment.substr(0, equals)));
    const std::string value = assignment.substr(equals + 1);
    const std::string& request = assignment;

    int index = -1;
    for (int k = 0; k < paramSpare; ++k)
        if (name == parameterTable[k].name)
            index = k;
    if (index < 0)
        throw usageError("--set " + assignment + ": unknown parameter \"" + name + "\" (known: " + settableNames() +
                         ")");

    ParameterSetting s;
    s.index = index;
    s.request = request;
    double v = 0.0;
    switch (index) {
    case paramThreshold:
        // Shown as minus the value: -30 and 30 both mean 30 dB below full scale.
        v = std::fabs(needNumber(request, value, "db", "a level in dB, e.g. -30"));
        checkSendable(request, v);
        checkRange(request, v, {1, 60, "-1 .. -60 dB"}, force);
        s.raw = float(v);
        break;
    case paramAttack:
        s.raw = attackCode(request, needNumber(request, value, "ms", "a time in ms, e.g. 0.5 or 10"), force);
        break;
    case paramHold:
    case paramRelease:
        s.raw = wholeInEditorRange(request, value, ParameterIndex(index), "ms", "a time in ms", "ms", force);
        break;
    case paramTriggerSource: {
        const std::string text = lower(trim(value));
        if (text == "internal" || text == "own") {
            s.ownGate = true;
        } else if (text == "-----" || text == "none") {
            s.raw = float(kTriggerSourceNone);
        } else if (parseGateName(value, v)) {
            if (!force && (v < 0 || v > 15))
                refuse(request, "the editor offers Gate 1 .. Gate 16, internal and ----- (--force sends other "
                                "numbers anyway)");
            s.raw = float(v);
        } else {
            refuse(request, "expected internal, none (or -----), or a gate as the editor lists it: Gate 1 .. Gate 16");
        }
        break;
    }
    case paramGateNumber:
        if (!parseGateName(value, v))
            refuse(request, "expected a gate as users see it, Gate 1 .. Gate 128");
        if (!force && (v < 0 || v > 127))
            refuse(request, "outside the range Gate 1 .. Gate 128 (--force sends it anyway)");
        s.raw = float(v);
        break;
    case paramZoom:
        s.raw = wholeInEditorRange(request, value, paramZoom, "", "a whole number 1 .. 16", "numbers", force);
        break;
    case paramSoftgate:
        s = softgateSetting(request, value, force);
        s.request = request;
        break;
    case paramReleaseCurve:
        s.raw = float(listChoice(request, value, kReleaseCurveNames, 3, force));
        break;
    case paramTriggerFilter:
        s.raw = float(listChoice(request, value, kTriggerFilterNames, 4, force));
        break;
    default:
        break;
    }
    return s;
}

int findProgram(const std::string& request, const std::vector<std::string>& names) {
    const std::string wanted = lower(trim(request));
    double v = 0.0;
    if (parseNumber(wanted, "", v)) {
        if (isWhole(v) && v >= 0 && v < double(names.size()))
            return int(v);
        throw usageError("--program " + request + ": the programs are numbered 0 .. " +
                         std::to_string(int(names.size()) - 1));
    }
    for (std::size_t k = 0; k < names.size(); ++k)
        if (lower(trim(names[k])) == wanted)
            return int(k);
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : ", ") + std::to_string(k) + " \"" + names[k] + "\"";
    throw usageError("--program " + request + ": no such program; the plug-in has " + list);
}

std::string gateName(float gateNumber) { return "Gate " + number(double(gateNumber) + 1.0); }

std::string showParameter(int index, float raw, float ownGate) {
    switch (index) {
    case paramThreshold:
        return number(-double(raw)) + " dB";
    case paramAttack:
        if (raw >= 0.0f && isWhole(raw))
            return number(attackCodeMs(raw)) + " ms";
        return "code " + number(raw);
    case paramHold:
    case paramRelease:
        return number(raw) + " ms";
    case paramTriggerSource:
        if (raw == ownGate)
            return "internal";
        if (raw == float(kTriggerSourceNone))
            return "-----";
        return gateName(raw);
    case paramGateNumber:
        return gateName(raw);
    case paramSoftgate:
        if (raw == 0.0f)
            return "0 (closes fully)";
        if (raw > 0.0f)
            return number(raw) + " (" + number(std::round(200.0 * std::log10(raw / 1000.0)) / 10.0) + " dB)";
        return number(raw);
    case paramReleaseCurve:
        if (raw >= 0.0f && raw < 3.0f && isWhole(raw))
            return kReleaseCurveNames[int(raw)];
        return number(raw);
    case paramTriggerFilter:
        if (raw >= 0.0f && raw < 4.0f && isWhole(raw))
            return kTriggerFilterNames[int(raw)];
        return number(raw);
    default:
        return number(raw);
    }
}
