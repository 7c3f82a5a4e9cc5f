/*
 * Connects the C record that a VST 2 host holds to the C++ effect object. The constructor fills
 * the record with free functions and a pointer back to the object; each function recovers the
 * object through fromAEffect and forwards the call. Requests by opcode go on to the dispatcher,
 * which unpacks the untyped arguments and picks the method. effClose ends the object's life, and
 * the record is a member of it, so the host must not use the record afterwards.
 */
#include "core/AudioEffectX.h"

#include <cstdint>
#include <cstring>

#include "core/HostValue.h"
#include "core/PluginFacts.h"

namespace {

// Narrows a pointer-sized host value; values outside 32 bits saturate.
VstInt32 narrow(VstIntPtr value) {
    // Plain truncation would turn 2^32 + 1 into 1, a plausible but wrong number; here it becomes
    // INT32_MAX.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<VstInt32>(value);
}

VstIntPtr VSTCALLBACK dispatchCallback(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt) {
    AudioEffectX* effect = AudioEffectX::fromAEffect(e);
    if (effect == nullptr)
        return 0;
    // The object handles the close while it is still whole and is deleted only then. Nothing may
    // touch e or effect after the delete.
    if (opcode == effClose) {
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 0;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// For a record that fromAEffect does not recognise, the call returns without writing to the
// outputs.
void VSTCALLBACK processCallback(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffectX* effect = AudioEffectX::fromAEffect(e))
        effect->process(inputs, outputs, frames);
}

void VSTCALLBACK processReplacingCallback(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffectX* effect = AudioEffectX::fromAEffect(e))
        effect->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK setParameterCallback(AEffect* e, VstInt32 index, float value) {
    if (AudioEffectX* effect = AudioEffectX::fromAEffect(e))
        effect->setParameter(index, value);
}

float VSTCALLBACK getParameterCallback(AEffect* e, VstInt32 index) {
    AudioEffectX* effect = AudioEffectX::fromAEffect(e);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// Nothing here calls the host; its callback is only stored. The record starts without flags, and
// setEditor adds the editor flag later.
AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), sampleRate(kDefaultSampleRate), numPrograms(programs), numParams(params) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchCallback;
    cEffect.process = processCallback;
    cEffect.setParameter = setParameterCallback;
    cEffect.getParameter = getParameterCallback;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    // The record keeps this address, so the object must stay where it was constructed; a copy's
    // record would still lead to the first object.
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = kPluginVersion;
    cEffect.processReplacing = processReplacingCallback;
    cEffect.processDoubleReplacing = nullptr;
}

// The editor is owned and goes first, while the record still leads here. Clearing the magic then
// makes fromAEffect return null for it.
AudioEffectX::~AudioEffectX() {
    delete editor;
    cEffect.object = nullptr;
    cEffect.magic = 0;
}

AudioEffectX* AudioEffectX::fromAEffect(AEffect* effect) {
    // The magic is checked before the object pointer is read, since that pointer means nothing in
    // a record that was not set up by the constructor.
    if (effect == nullptr || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffectX*>(effect->object);
}

// Takes ownership, as the destructor deletes this pointer. The flag follows the pointer, because
// the host learns from it whether there is an editor to open.
void AudioEffectX::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffectX::setParameterAutomated(VstInt32 index, float value) {
    // The value is applied before the host is told, so a host that reads the parameter back from
    // within the callback finds the new one.
    setParameter(index, value);
    if (audioMaster != nullptr)
        audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, hostValue(value));
}

void AudioEffectX::setInitialDelay(VstInt32 delay) {
    // Hosts read the record from their own threads; write the word whole.
    __atomic_store_n(&cEffect.initialDelay, delay, __ATOMIC_RELAXED);
}

// Host-facing answers. The host calls this on its user interface thread for
// most opcodes and on its audio set-up thread for rates, sizes and suspend.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // What ptr holds depends on the opcode: a string buffer for the name requests, the parent
    // window for effEditOpen. Only the string cases may use text.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Only numbers below the count reach the effect; it ignores the others.
        if (value < numPrograms)
            setProgram(narrow(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case effGetProgramNameIndexed:
        // The program number travels in value and the category in index, hence the swapped order.
        // The answer is 1 only if a name was given.
        return text != nullptr && getProgramNameIndexed(narrow(value), index, text) ? 1 : 0;
    case effGetParamLabel:
        getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        getParameterName(index, text);
        return 0;
    case effGetVu:
        // Scales the level to an integer and truncates: 0.5 gives 16383.
        return static_cast<VstIntPtr>(getVu() * 32767.0);
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(narrow(value));
        return 0;
    case effSetBlockSizeAndSampleRate:
        // Sets the block size first, then the rate, and answers 1 where the two separate opcodes
        // answer 0.
        setBlockSize(narrow(value));
        setSampleRate(opt);
        return 1;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        // getRect writes through this pointer, so null has to be turned away first.
        if (editor == nullptr || ptr == nullptr)
            return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        // Updates posted from other threads are carried out here, on the thread that sends the
        // idle call.
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return kEffectIdentify;
    // These are answered with yes whatever the index, so each parameter counts as automatable.
    case effCanBeAutomated:
    case effGetNumProgramCategories:
    case effKeysRequired:
    case effConnectInput:
    case effConnectOutput:
        return 1;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effCanDo:
        // In VST 2, -1 is a definite no, while 0 means that the effect does not know.
        return text != nullptr ? canDo(text) : -1;
    case effGetVstVersion:
        return kHostVstVersionAnswer;
    default:
        return 0;
    }
}
