// The LV2 plug-in's ports and what their values mean, from the parameter and
// program tables: the plug-in's run and the bundle's generated description
// (lv2/Lv2Turtle.cpp) both read them from here.
//
// Ports 0..3 carry the audio, port 4 reports the latency, and from port 5 on
// each parameter with a function has a control input port in index order
// (the spare parameter has none). Control ports carry raw values, as the
// effect's getter returns them.
#pragma once

#include <bit>
#include <cstdint>

#include "core/Parameters.h"

inline constexpr char kLv2Uri[] = "urn:tavro:hushwarden";

enum Lv2Port : std::uint32_t {
    portInputLeft = 0,
    portInputRight = 1,
    portOutputLeft = 2,
    portOutputRight = 3,
    portLatency = 4,
    portFirstParameter = 5,
};

// Port values compared bit for bit: a NaN a host repeats is no change, and
// -0 after +0 is one.
inline bool samePortValue(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Parameters 0 .. kLv2ParameterPorts - 1 have a port.
constexpr int kLv2ParameterPorts = paramSpare;
constexpr std::uint32_t kLv2PortCount = portFirstParameter + kLv2ParameterPorts;
constexpr std::uint32_t parameterPort(int index) { return portFirstParameter + std::uint32_t(index); }

// Port values that stand for a number the instance holds rather than for a
// raw value: on the trigger source port, "internal" (the instance's own gate
// number, also after that number moves); on the gate number port, the number
// the instance holds (the one it took when it was made, until the port names
// another). Every host gives a new instance the
// ports' defaults, so these are the defaults of both ports: a second instance
// thus keeps its own number and its own trigger, as in the VST 2 build.
constexpr float kOwnGatePortValue = -1.0f;
inline constexpr char kTakenGateText[] = "as taken";

struct Lv2PortRange {
    float min;
    float max;
    float defaultValue;
    bool integer;      // whole numbers only
    bool enumeration;  // only the values of the scale points
};

// The range of parameter `index`'s port: the editor's range (with the own
// gate's value below it for the trigger source and the gate number), the
// value of a new instance (program 0, with the own gate for those two) as
// the default.
Lv2PortRange parameterPortRange(int index);

// The raw value the effect's setter receives for a port value of parameter
// `index`: clamped into the port's range, cut to a whole number on integer
// ports, and never strictly between 0 and 1 (the setter would read such a
// value as raw / 1000): it goes to the nearer of 0 and 1. False for NaN and
// for kOwnGatePortValue on the two gate ports, which the plug-in resolves.
bool portRawValue(int index, float portValue, float& raw);
