// A VST 2 effect that passes its input through unchanged and has an editor
// rectangle, but knows none of the editor picture requests: what the
// renderer meets in another plug-in, or in a build without them.
#include <algorithm>

#include "core/Vst2.h"

namespace {

ERect editorRect{0, 0, 100, 200};

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &editorRect;
        return 1;
    case effClose:
        delete effect;
        return 0;
    default:
        return 0;
    }
}

void VSTCALLBACK processReplacing(AEffect*, float** inputs, float** outputs, VstInt32 frames) {
    for (int c = 0; c < 2; ++c)
        std::copy_n(inputs[c], frames, outputs[c]);
}

void VSTCALLBACK process(AEffect*, float** inputs, float** outputs, VstInt32 frames) {
    for (int c = 0; c < 2; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[c][i] += inputs[c][i];
}

void VSTCALLBACK setParameter(AEffect*, VstInt32, float) {}
float VSTCALLBACK getParameter(AEffect*, VstInt32) { return 0.0f; }

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    AEffect* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatch;
    effect->process = process;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = effFlagsHasEditor | effFlagsCanReplacing;
    effect->ioRatio = 1.0f;
    effect->uniqueID = fourCharCode('P', 'a', 's', 's');
    effect->version = 1;
    effect->processReplacing = processReplacing;
    return effect;
}
