// The VST 2 binary interface as this plug-in speaks it: types, the AEffect
// record, opcodes, flags and string sizes. Declared here from the published
// facts of the interface; the compile-time checks below pin the record layout
// for both word sizes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// Fixes the binary contract between the plug-in and its host, which are built separately and share
// only numbers and memory layout. The host calls in through the function pointers of the AEffect
// record, and the plug-in calls out through an audioMasterCallback; on both paths an opcode
// selects the request and gives index, value, ptr and opt their meaning. The calling convention is
// spelled out for 32-bit Windows, where several exist and a mismatch would corrupt the stack.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// Puts the first character in the highest byte, whatever the machine's byte order: 'V', 's', 't',
// 'P' gives 0x56737450. ASCII characters keep the top bit clear, so the result is positive.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d) {
    return (VstInt32(a) << 24) | (VstInt32(b) << 16) | (VstInt32(c) << 8) | VstInt32(d);
}

constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');
constexpr VstInt32 kEffectIdentify = fourCharCode('N', 'v', 'E', 'f');

// The host reads these fields by offset, so their order and widths must not change. Pointers and
// VstIntPtr fields grow from 4 to 8 bytes on 64-bit targets, which moves the fields after them and
// adds padding.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // The plug-in's latency; after changing it, the editor sends audioMasterIOChanged so that the
    // host reads it again.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record up to its full size: 88 + 56 = 144 bytes with 4-byte pointers, 136 + 56 =
    // 192 with 8-byte ones.
    char future[56];
};

// Takes the offset for 4-byte and for 8-byte pointers and checks the one that fits the target, so
// each build tests one column. The field's name goes into the message of a failed check.
#define HW_CHECK_OFFSET(field, off32, off64) \
    static_assert(offsetof(AEffect, field) == (sizeof(void*) == 4 ? (off32) : (off64)), "AEffect::" #field)
HW_CHECK_OFFSET(magic, 0, 0);
// On 64-bit targets the pointer must start at a multiple of 8, so four bytes of padding follow the
// 4-byte magic.
HW_CHECK_OFFSET(dispatcher, 4, 8);
HW_CHECK_OFFSET(process, 8, 16);
HW_CHECK_OFFSET(setParameter, 12, 24);
HW_CHECK_OFFSET(getParameter, 16, 32);
HW_CHECK_OFFSET(numPrograms, 20, 40);
HW_CHECK_OFFSET(numParams, 24, 44);
HW_CHECK_OFFSET(numInputs, 28, 48);
HW_CHECK_OFFSET(numOutputs, 32, 52);
HW_CHECK_OFFSET(flags, 36, 56);
// The same happens here: flags ends at 60 on 64-bit targets, and the next 8-byte field starts at
// 64.
HW_CHECK_OFFSET(resvd1, 40, 64);
HW_CHECK_OFFSET(resvd2, 44, 72);
HW_CHECK_OFFSET(initialDelay, 48, 80);
HW_CHECK_OFFSET(realQualities, 52, 84);
HW_CHECK_OFFSET(offQualities, 56, 88);
HW_CHECK_OFFSET(ioRatio, 60, 92);
HW_CHECK_OFFSET(object, 64, 96);
HW_CHECK_OFFSET(user, 68, 104);
HW_CHECK_OFFSET(uniqueID, 72, 112);
HW_CHECK_OFFSET(version, 76, 116);
HW_CHECK_OFFSET(processReplacing, 80, 120);
HW_CHECK_OFFSET(processDoubleReplacing, 84, 128);
HW_CHECK_OFFSET(future, 88, 136);
#undef HW_CHECK_OFFSET
static_assert(sizeof(AEffect) == (sizeof(void*) == 4 ? 144 : 192), "AEffect size");
// The checks above take every pointer size other than 4 for 8, so this one rules out the rest.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "32- or 64-bit targets only");

// The edges run top, left, bottom, right, while the editor's Rect constants start with left;
// values must be carried over by name, not by position.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};
static_assert(sizeof(ERect) == 8, "ERect size");

// Each flag is a single bit, to be joined with OR in AEffect::flags. The bit numbers belong to the
// interface and have gaps, so they are written out.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Sizes in characters. Given to copyText as the capacity, 8 leaves room for seven characters and
// the terminating zero.
enum VstStringSizes : int {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxEffectNameLen = 32,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
};

// Host-to-plug-in opcodes (dispatcher).
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    // The numbering jumps here from 15 to 19 and has further gaps below, so a new entry needs its
    // explicit number; without one it would take the previous value plus one.
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
};

// Plug-in-to-host opcodes (host callback).
enum AudioMasterOpcodes : VstInt32 {
    // The editor sends this after setting a parameter, with the parameter's number in index and
    // its value on the host's scale in opt.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterIOChanged = 13,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
};
