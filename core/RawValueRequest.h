// A parameter's raw value for an offline host. getParameter answers in the
// host's domain (core/HostValue.h), where a few raw values share one host
// value; a host of our own that shows the values in their units asks for the
// raw value itself, through the VST 2 interface, so that what it shows comes
// from the binary it loads. Declarations only (the renderer links none of
// the plug-in's code).
//
// The request travels as effVendorSpecific with index kEditorPictureTag,
// value kRawValueRequest and ptr a RawValueRequest whose size and index the
// caller sets: it answers 1 and sets raw to the working value of that
// parameter (0 for an index without one, as getParameter). It answers 0 and
// writes nothing when ptr is null or size is not sizeof(RawValueRequest).
#pragma once

#include "core/EditorPicture.h"
#include "core/Vst2.h"

constexpr VstIntPtr kRawValueRequest = 3;

struct RawValueRequest {
    VstInt32 size;   // sizeof(RawValueRequest), set by the caller
    VstInt32 index;  // the parameter, set by the caller
    float raw;       // out
};

// Asks an effect for a parameter's raw value; false when it does not answer.
inline bool requestRawValue(AEffect* effect, VstInt32 index, float& raw) {
    RawValueRequest request{VstInt32(sizeof(RawValueRequest)), index, 0.0f};
    if (effect->dispatcher(effect, effVendorSpecific, kEditorPictureTag, kRawValueRequest, &request, 0.0f) != 1)
        return false;
    raw = request.raw;
    return true;
}
