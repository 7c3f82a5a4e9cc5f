// Compile-time facts of the plug-in: identity, channel, program and
// parameter counts, and the editor's size.
#pragma once

#include "core/Vst2.h"

constexpr VstInt32 kUniqueId = fourCharCode('T', 'v', 'H', 'w');
constexpr VstInt32 kPluginVersion = 1;
constexpr VstInt32 kNumInputs = 2;
constexpr VstInt32 kNumOutputs = 2;
constexpr VstInt32 kNumPrograms = 9;
constexpr VstInt32 kNumParams = 11;
constexpr VstInt32 kHostVstVersionAnswer = 2;

constexpr const char kEffectName[] = "Hushwarden";
constexpr const char kProductString[] = "Hushwarden";
constexpr const char kVendorString[] = "Tavro";

constexpr VstInt16 kEditorWidth = 362;
constexpr VstInt16 kEditorHeight = 283;

constexpr float kDefaultSampleRate = 44100.0f;
