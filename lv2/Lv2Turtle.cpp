/*
 * Builds the Turtle texts of an LV2 bundle as strings: the manifest, the plug-in description and
 * the presets, each opened by the same prefix block. Small helpers turn numbers, labels and URIs
 * into Turtle terms, and the port descriptions are put together from them, the port ranges and the
 * parameter table. The texts refer to each other: a preset names its ports by the symbols the
 * plug-in text declares, and the manifest and the presets share the URIs from lv2PresetUri.
 * Nothing is kept between calls, so the three can be made in any order.
 */
#include "lv2/Lv2Turtle.h"

#include <cmath>
#include <cstdio>

#include "core/NumberText.h"
#include "core/PluginFacts.h"
#include "core/Programs.h"
#include "engine/GateEngine.h"
#include "lv2/Lv2Ports.h"

namespace {

// Shared by all three texts, so a prefix used in one of them has to be declared here; one that a
// text leaves unused does no harm.
const char kPrefixes[] =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

// A number as a Turtle literal: whole numbers as integers, others as
// decimals with every digit a float needs.
std::string number(double value) {
    char text[64];
    // The bound keeps whole numbers in plain digits: 250 gives "250", while 1e9 goes to the other
    // branch and comes out as "1e+09".
    if (value == std::trunc(value) && std::fabs(value) < 1e9)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.9g", value);
    std::string s = text;
    // Rounding to nine digits can make a fraction look whole: 2.0000000001 prints as "2" and
    // becomes "2.0", so it still reads as a decimal and not as an integer.
    if (s.find_first_of(".e") == std::string::npos && value != std::trunc(value))
        s += ".0";
    return s;
}

// A preset value as a decimal, which lilv hands hosts as a float (an
// integer literal would come as an int, which not every host converts).
std::string decimal(double value) {
    std::string s = number(value);
    // 3 comes from number() as "3" and leaves as "3.0". A text with an exponent is no integer
    // literal already, and ".0" behind the exponent would break it.
    return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A bare quote would end the literal early and a bare backslash would start an escape.
        // Other characters pass unchanged, so the text must be a single line: a short Turtle
        // string cannot hold a line break.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string uri(const std::string& text) { return "<" + text + ">"; }

std::string gateName(int number) {
    char text[32];
    gateNumberText(text, sizeof text, float(number));
    return text;
}

// Ends in a semicolon, as the unit text does, so that none, one or many can stand in a row before
// the port's closing bracket; Turtle accepts a semicolon there.
std::string scalePoint(const std::string& label, double value) {
    return "        lv2:scalePoint [ rdfs:label " + quoted(label) + " ; rdf:value " + number(value) + " ] ;\n";
}

// An attack code's time as the editor's value row reads it: tenths below
// 1 ms, whole milliseconds from there on.
std::string attackLabel(int code) {
    char text[32];
    std::snprintf(text, sizeof text, code < kAttackTenthsCodes ? "%.1f ms" : "%.0f ms", attackCodeMs(code));
    return text;
}

std::string scalePoints(int index, const Lv2PortRange& range) {
    const ParameterInfo& info = parameterTable[index];
    std::string out;
    switch (info.kind) {
    case ParameterKind::triggerSource:
        out += scalePoint(kInternalSourceText, kOwnGatePortValue);
        // The gates stop one short of kTriggerSourceNone, because that value is itself the "no
        // source" entry added after the loop.
        for (int n = 0; n < kTriggerSourceNone; ++n)
            out += scalePoint(gateName(n), n);
        out += scalePoint(kNoSourceText, kTriggerSourceNone);
        break;
    case ParameterKind::gateNumber:
        out += scalePoint(kTakenGateText, kOwnGatePortValue);
        // The maximum is itself a gate, hence the inclusive end: a maximum of 3 would give the
        // points 0, 1, 2 and 3.
        for (int n = 0; n <= int(range.max); ++n)
            out += scalePoint(gateName(n), n);
        break;
    case ParameterKind::choice:
        // A choice's port value is its position in info.names, so reordering the names changes
        // what a stored value means.
        for (int k = 0; k < info.nameCount; ++k)
            out += scalePoint(info.names[k], k);
        break;
    case ParameterKind::attackCode:
        // The port carries a code and not a time, so each code in the range gets its time as a
        // label.
        for (int code = int(range.min); code <= int(range.max); ++code)
            out += scalePoint(attackLabel(code), code);
        break;
    default:
        break;
    }
    return out;
}

std::string unit(int index) {
    const ParameterInfo& info = parameterTable[index];
    switch (info.kind) {
    case ParameterKind::level:
        // The port holds the level as a positive distance below full scale, so the minus sign is
        // part of the render format: 20 is shown as minus 20. The %f stays in the text for the
        // host to fill in.
        return "        units:unit [ a units:Unit ; rdfs:label \"decibels below full scale\" ; units:symbol " +
               quoted(info.unit) + " ; units:render " + quoted(std::string("-%f ") + info.unit) + " ] ;\n";
    case ParameterKind::time:
        return "        units:unit units:ms ;\n";
    default:
        return "";
    }
}

// Closes with a comma, so another port must follow; in lv2PluginTurtle the latency port comes
// after the last of these.
std::string audioPort(std::uint32_t index, bool input, const char* symbol, const char* name) {
    return "    [\n        a lv2:AudioPort , " + std::string(input ? "lv2:InputPort" : "lv2:OutputPort") +
           " ;\n        lv2:index " + std::to_string(index) + " ;\n        lv2:symbol " + quoted(symbol) +
           " ;\n        lv2:name " + quoted(name) + " ;\n    ] ,\n";
}

std::string parameterPortTurtle(int index) {
    const Lv2PortRange range = parameterPortRange(index);
    std::string out = "    [\n        a lv2:InputPort , lv2:ControlPort ;\n";
    out += "        lv2:index " + std::to_string(parameterPort(index)) + " ;\n";
    // Presets find the port by this symbol, so both texts take it from the same table entry. LV2
    // wants it to be a valid C identifier.
    out += "        lv2:symbol " + quoted(parameterTable[index].name) + " ;\n";
    out += "        lv2:name " + quoted(parameterTable[index].hostName) + " ;\n";
    out += "        lv2:default " + number(range.defaultValue) + " ;\n";
    out += "        lv2:minimum " + number(range.min) + " ;\n";
    out += "        lv2:maximum " + number(range.max) + " ;\n";
    if (range.integer)
        out += "        lv2:portProperty lv2:integer ;\n";
    if (range.enumeration)
        out += "        lv2:portProperty lv2:enumeration ;\n";
    out += unit(index);
    out += scalePoints(index, range);
    return out + "    ]";
}

}  // namespace

// The URI depends on the program's position alone: index 2 ends in ":program:2". Moving a program
// in the table therefore gives its URI to another one.
std::string lv2PresetUri(int index) { return std::string(kLv2Uri) + ":program:" + std::to_string(index); }

std::string lv2ManifestTurtle(const std::string& binaryName) {
    std::string out = kPrefixes;
    out += uri(kLv2Uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + uri(binaryName) +
           " ;\n    rdfs:seeAlso <hushwarden.ttl> .\n";
    for (int k = 0; k < kNumPrograms; ++k) {
        out += '\n';
        // The manifest only announces each preset and the plug-in it applies to; label and values
        // are in the file that rdfs:seeAlso names, under the same URI.
        out += uri(lv2PresetUri(k));
        out += "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(kLv2Uri) + " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return out;
}

std::string lv2PluginTurtle(int minorVersion, int microVersion) {
    std::string out = kPrefixes;
    out += uri(kLv2Uri) + "\n    a lv2:Plugin , lv2:GatePlugin , doap:Project ;\n";
    out += "    doap:name " + quoted(kEffectName) + " ;\n";
    out += "    doap:maintainer [ foaf:name " + quoted(kVendorString) + " ] ;\n";
    out += "    lv2:minorVersion " + std::to_string(minorVersion) + " ;\n";
    out += "    lv2:microVersion " + std::to_string(microVersion) + " ;\n";
    out += "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n";
    out += "    lv2:extensionData state:interface ;\n";
    out += "    lv2:port\n";
    out += audioPort(portInputLeft, true, "in_left", "Left input");
    out += audioPort(portInputRight, true, "in_right", "Right input");
    out += audioPort(portOutputLeft, false, "out_left", "Left output");
    out += audioPort(portOutputRight, false, "out_right", "Right output");
    out += "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " + std::to_string(portLatency) +
           " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
           "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
           "        lv2:minimum 0 ;\n        lv2:maximum " +
           std::to_string(kDelayRingFrames - 1) + " ;\n        units:unit units:frame ;\n    ]";
    // The latency port closes without a comma, so each parameter port brings its own in front, and
    // the list can end directly in the full stop.
    for (int index = 0; index < kLv2ParameterPorts; ++index)
        out += " ,\n" + parameterPortTurtle(index);
    return out + " .\n";
}

std::string lv2PresetsTurtle() {
    std::string out = kPrefixes;
    for (int k = 0; k < kNumPrograms; ++k) {
        const GateProgram& program = factoryPrograms[k];
        out += uri(lv2PresetUri(k)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(kLv2Uri) + " ;\n";
        out += "    rdfs:label " + quoted(program.name) + " ;\n    lv2:port";
        bool first = true;
        for (int index = 0; index < kLv2ParameterPorts; ++index) {
            const ProgramField& field = parameterTable[index].field;
            float value = programValue(program, index);
            // A marked field keeps the working value: for the trigger source
            // that is the own gate (programs carry the instance's number), for
            // the gate number the number the instance holds.
            if (field.keepAtMarker && value >= kKeepMarker) {
                if (index == paramGateNumber)
                    continue;
                value = kOwnGatePortValue;
            }
            // The comma depends on whether an entry was written, not on the index, so a skipped
            // gate number leaves no stray separator even if it would have come first.
            out += std::string(first ? "" : " ,") + "\n        [ lv2:symbol " + quoted(parameterTable[index].name) +
                   " ; pset:value " + decimal(value) + " ]";
            first = false;
        }
        out += " .\n\n";
    }
    return out;
}
