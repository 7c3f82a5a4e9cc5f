// A host that says anything the interface lets it say: the bytes become
// dispatcher, parameter and process calls on up to four instances (and a
// host's save and restore of each answer), with
// pointers as a host must pass them (text buffers larger than any answer,
// picture requests with their own pixel buffers) and everything else as it
// comes: any opcode, index, value, float, block size and sample.
//
// Editors open on a host window in memory (the headless window services),
// and now and then a user's gesture calls the host back, which answers by
// closing the instance, another instance or the editor, reopening the
// editor or idling it.
//
// Fails (through the sanitizers) on any memory fault or undefined
// behaviour, and traps when an instance writes outside its block, leaves a
// host buffer unterminated, or outlives the run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EditorPicture.h"
#include "core/GateRegistry.h"
#include "core/RawValueRequest.h"
#include "core/Vst2.h"
#include "editor/EditorSkin.h"
#include "editor/GateEditor.h"
#include "effect/GateEffectEdit.h"
#include "platform/headless/HeadlessWindowServices.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr int kMaxInstances = 4;
constexpr std::size_t kTextBuffer = 512;

// Installed for the whole run: editors open on a host window in memory.
HeadlessWindowServices* services = nullptr;
WindowHandle hostWindow = 0;
// The run's instances, for a host that closes one from a callback.
AEffect** liveInstances = nullptr;

// How the host answers a callback (automation, a latency change): nothing,
// or a call of its own into the instance that called, or into another.
struct Answer {
    std::uint8_t what = 0;  // 0 nothing, 1 effClose, 2 effEditClose, 3 effEditIdle, 4 reopen, 5 close another
    std::uint8_t other = 0;
} answer;

void closeInstance(AEffect* e) {
    for (int k = 0; k < kMaxInstances; ++k)
        if (liveInstances != nullptr && liveInstances[k] == e)
            liveInstances[k] = nullptr;
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr VSTCALLBACK host(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion)
        return 2400;
    if (e == nullptr || (opcode != audioMasterAutomate && opcode != audioMasterIOChanged))
        return 0;
    switch (answer.what % 6) {
    case 1:
        closeInstance(e);
        break;
    case 2:
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
        break;
    case 3:
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
        break;
    case 4:
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(hostWindow), 0.0f);
        break;
    case 5:
        if (AEffect* o = liveInstances != nullptr ? liveInstances[answer.other % kMaxInstances] : nullptr)
            closeInstance(o);
        break;
    default:
        break;
    }
    return 0;
}

// A user's gesture in an instance's open editor: a press, a drag, a list
// choice or a context menu command, each of which calls the host back.
void gesture(AEffect* e, FuzzInput& in) {
    auto* editor = static_cast<GateEditor*>(AudioEffectX::fromAEffect(e)->getEditor());
    if (editor == nullptr || !editor->isOpen())
        return;
    const WindowHandle window = editor->state.editorWindow;
    const int x = int(in.u16() % 380) - 10, y = int(in.u16() % 300) - 10;
    switch (in.byte() % 5) {
    case 0:
        services->click(window, x, y);
        break;
    case 1:
        services->drag(window, x, y, int(in.u16() % 380) - 10, int(in.u16() % 300) - 10, keyLeftButton, 3);
        break;
    case 2:
        services->chooseListItem(editor->state.triggerList, in.byte() % 18);
        break;
    case 3:
        services->chooseListItem(editor->state.filterList, in.byte() % 5);
        break;
    default:
        services->setMenuAnswer(40000 + in.byte() % 8);
        services->rightClick(window, 100, 100);
        break;
    }
}

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Clears e when the call closed the instance.
void dispatch(AEffect*& e, FuzzInput& in) {
    const VstInt32 opcode = in.byte() < 224 ? VstInt32(in.byte() % 80) : in.i32();
    const VstInt32 index = in.byte() < 200 ? (opcode == effVendorSpecific ? kEditorPictureTag : in.smallOrAny())
                                           : in.i32();
    const VstIntPtr value = in.smallOrAny();
    const float opt = in.value();
    const std::uint8_t kind = in.byte() % 3;

    if (opcode == effVendorSpecific && kind != 0) {
        // A picture request with a buffer of exactly the size it claims.
        const int width = in.byte() % 2 == 0 ? 362 : int(in.u16() % 400);
        const int height = in.byte() % 2 == 0 ? 283 : int(in.u16() % 320);
        const int stride = width + int(in.byte() % 4);
        std::vector<std::uint32_t> pixels(std::size_t(stride) * std::size_t(height) + 1, 0xdeadbeef);
        EditorPicture p{VstInt32(in.byte() < 250 ? sizeof(EditorPicture) : in.byte()), width, height, stride,
                        in.byte() < 250 ? pixels.data() : nullptr};
        e->dispatcher(e, opcode, index, value, &p, opt);
        check(pixels.back() == 0xdeadbeef);
        return;
    }
    if (opcode == effClose) {
        e->dispatcher(e, opcode, index, value, nullptr, opt);
        e = nullptr;
        return;
    }
    if (opcode == effEditOpen) {
        // The host's window most of the time, else no window at all.
        e->dispatcher(e, opcode, index, value, kind != 0 ? HeadlessWindowServices::hostParent(hostWindow) : nullptr,
                      opt);
        return;
    }
    if (kind == 0 || opcode == effVendorSpecific) {
        e->dispatcher(e, opcode, index, value, nullptr, opt);
        return;
    }
    // A text buffer: the host's text (terminated) on the way in, room for
    // any answer on the way out, a guard byte pattern beyond.
    alignas(16) char buffer[kTextBuffer + 64];
    std::memset(buffer, 0x5a, sizeof buffer);
    const std::size_t n = in.text(buffer, kTextBuffer - 1);
    buffer[n] = '\0';
    e->dispatcher(e, opcode, index, value, buffer, opt);
    for (std::size_t k = kTextBuffer; k < sizeof buffer; ++k)
        check(buffer[k] == 0x5a);
    check(std::memchr(buffer, '\0', kTextBuffer) != nullptr);
}

// getParameter, then what a host that saves sessions does with an answer
// below 1 (sets it again: nothing may change; 1 and more are raw values), or
// a text query into a buffer of exactly the size hosts allocate for it, or
// the raw value request.
void answers(AEffect* e, FuzzInput& in) {
    const VstInt32 index = in.smallOrAny();
    const float v = e->getParameter(e, index);
    switch (in.byte() % 4) {
    case 0: {
        if (!(v >= 0.0f && v < 1.0f))
            break;
        e->setParameter(e, index, v);
        const float again = e->getParameter(e, index);
        check(again == v);
        break;
    }
    case 1: {
        const VstInt32 opcode = in.byte() % 2 == 0 ? effGetProgramNameIndexed
                                                   : VstInt32(effGetParamLabel + in.byte() % 3);
        const std::size_t size = opcode == effGetProgramNameIndexed ? kVstMaxProgNameLen : kVstMaxParamStrLen;
        char buffer[kVstMaxProgNameLen + 16];
        std::memset(buffer, 0x5a, sizeof buffer);
        const VstIntPtr answer = e->dispatcher(e, opcode, index, in.smallOrAny(), buffer, 0.0f);
        for (std::size_t k = size; k < sizeof buffer; ++k)
            check(buffer[k] == 0x5a);
        // A program name is written exactly when answered; the parameter
        // texts always end within their size.
        if (opcode != effGetProgramNameIndexed || answer == 1)
            check(std::memchr(buffer, '\0', size) != nullptr);
        else
            check(answer == 0 && buffer[0] == 0x5a);
        break;
    }
    default: {
        RawValueRequest request{VstInt32(in.byte() < 250 ? sizeof(RawValueRequest) : in.byte()), index, -7.0f};
        const VstIntPtr answer = e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kRawValueRequest, &request,
                                               0.0f);
        check(answer == (request.size == VstInt32(sizeof(RawValueRequest)) ? 1 : 0));
        check(answer == 1 || request.raw == -7.0f);
        break;
    }
    }
}

void process(AEffect* e, FuzzInput& in) {
    const std::uint8_t how = in.byte();
    // 0..4096 frames, now and then a negative count; the buffers always
    // hold what the count says.
    std::int32_t frames = how < 240 ? std::int32_t(in.u16() % 4097) : in.smallOrAny();
    if (frames > 4096)
        frames = -frames;
    const std::size_t length = frames > 0 ? std::size_t(frames) : 1;
    std::vector<float> left(length), right(length), outL(length, 0.25f), outR(length, -0.25f);
    const float level = in.value();
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = in.done() ? std::uint8_t(i * 37) : in.byte();
        left[i] = float(b) / 128.0f - 1.0f;
        right[i] = b == 255 ? level : -left[i];
    }
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    float** out = (how & 1) != 0 ? inputs : outputs;  // in place or separate
    if ((how & 2) != 0)
        e->process(e, inputs, out, frames);
    else
        e->processReplacing(e, inputs, out, frames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Instances read the look-ahead setting: from a folder of the fuzzer's own.
    const auto home = std::filesystem::temp_directory_path() / ("hw-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // The skin is made once for the whole run, as in a host that keeps an
    // editor open; making it for every input would cost most of the time.
    if (!acquireEditorSkin())
        __builtin_trap();
    services = new HeadlessWindowServices;
    useWindowServices(services);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    AEffect* instances[kMaxInstances] = {};
    liveInstances = instances;
    answer = {};
    hostWindow = services->createHostWindow(400, 320);
    instances[0] = createGateEffect(host);
    check(instances[0] != nullptr);
    for (int steps = 0; !in.done() && steps < 4096; ++steps) {
        const std::uint8_t op = in.byte();
        AEffect*& e = instances[(op >> 4) % kMaxInstances];
        if (e == nullptr) {
            e = createGateEffect(host);
            check(e != nullptr);
            continue;
        }
        // Now and then the next operation is a user's gesture in the
        // editor, or a change of how the host answers callbacks.
        if ((op & 0x40) != 0 && in.byte() < 64) {
            if (in.byte() % 2 == 0)
                gesture(e, in);
            else
                answer = {in.byte(), in.byte()};
            continue;
        }
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
            dispatch(e, in);
            break;
        case 3:
            e->setParameter(e, in.smallOrAny(), in.value());
            break;
        case 4:
            answers(e, in);
            break;
        case 5:
        case 6:
            process(e, in);
            break;
        default:
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
            e = nullptr;
            break;
        }
    }
    answer = {};
    for (AEffect*& e : instances)
        if (e != nullptr)
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    liveInstances = nullptr;
    services->destroyWindow(hostWindow);
    check(gateRegistry().liveInstanceCount.load() == 0);
    // No window, timer or menu of any instance outlives it.
    check(services->liveWindows() == 0 && services->liveTimers() == 0 && services->liveMenus() == 0);
    return 0;
}
