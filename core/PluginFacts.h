// Compile-time facts of the plug-in: identity, channel, program and
// parameter counts, and the wave view's column store. (The editor's size is
// the skin background's, editor/EditorGeometry.h.)
#pragma once

// The names and the credit line, as macros too: the Windows resource script
// reads them through its preprocessor (which knows no constants), and the
// editor joins them into its texts. The versions, the library's and the one
// the editor shows, come from CMake (generated/Version.h).
#define HW_PRODUCT_NAME "Hushwarden"
#define HW_VENDOR_NAME "Tavro"
#define HW_CREDIT_LINE "VST PlugIn Technology by Steinberg"

#ifndef RC_INVOKED
#include "core/Parameters.h"
#include "core/Vst2.h"

constexpr VstInt32 kUniqueId = fourCharCode('T', 'v', 'H', 'w');
constexpr VstInt32 kPluginVersion = 1;
constexpr VstInt32 kNumInputs = 2;
constexpr VstInt32 kNumOutputs = 2;
constexpr VstInt32 kNumPrograms = 9;
constexpr VstInt32 kNumParams = paramCount;
constexpr VstInt32 kHostVstVersionAnswer = 2;

constexpr const char kEffectName[] = HW_PRODUCT_NAME;
constexpr const char kProductString[] = HW_PRODUCT_NAME;
constexpr const char kVendorString[] = HW_VENDOR_NAME;

// The wave view's columns, kept per instance: seven values each (the
// editor's WaveView.h says which), one column per pixel of the view.
constexpr int kWaveColumnRows = 7;
constexpr int kWaveColumnCount = 122;

constexpr float kDefaultSampleRate = 44100.0f;
#endif
