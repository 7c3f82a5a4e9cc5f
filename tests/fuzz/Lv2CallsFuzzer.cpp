// An LV2 host that does whatever the bytes say: instantiate at any rate with
// odd features, connect any port index to audio buffers, control words or
// null, set control words to any float, run any number of frames up to the
// buffers' length, activate, deactivate and clean up in any order, on up to
// three instances; and beside them the UI as a host may drive it: made
// with or without the instance, a parent window, a size callback and
// features nobody knows (on the headless window services, so that it opens
// for real), port events of any index, size, format and value, idles, clicks
// on its window whose edits the host writes back, a host that closes the UI
// from inside such a write or echoes it at once, a second UI for an
// instance, and closes in any order (a UI always before its instance, as
// instance-access hosts must).
//
// Fails (through the sanitizers) on any memory fault or undefined
// behaviour, and traps when a run writes outside its buffers.
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/headless/HeadlessWindowServices.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index);

namespace {

constexpr int kInstances = 3;
constexpr std::uint32_t kFrames = 4096;
constexpr std::uint32_t kGuard = 8;
constexpr std::uint32_t kGuardBits = 0x7fa5a5a5u;
constexpr int kBuffers = 4;
constexpr int kWords = 24;

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

struct Buffer {
    float samples[kFrames + 2 * kGuard];
    void reset() {
        for (std::uint32_t k = 0; k < kFrames + 2 * kGuard; ++k)
            std::memcpy(&samples[k], &kGuardBits, 4);
        for (std::uint32_t k = 0; k < kFrames; ++k)
            samples[kGuard + k] = 0.0f;
    }
    float* data() { return samples + kGuard; }
    bool intact() const {
        for (std::uint32_t k = 0; k < kGuard; ++k) {
            std::uint32_t a, b;
            std::memcpy(&a, &samples[k], 4);
            std::memcpy(&b, &samples[kGuard + kFrames + k], 4);
            if (a != kGuardBits || b != kGuardBits)
                return false;
        }
        return true;
    }
};

double rate(FuzzInput& in) {
    static constexpr double special[] = {44100.0,
                                         48000.0,
                                         0.0,
                                         -1.0,
                                         1e300,
                                         -1e300,
                                         1e-300,
                                         3.5e38,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         192000.0};
    const std::uint8_t kind = in.byte();
    if (kind < 200)
        return special[kind % (sizeof special / sizeof special[0])];
    const std::uint64_t bits = std::uint64_t(in.u32()) | std::uint64_t(in.u32()) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

Buffer buffers[kBuffers];
float words[kWords];

HeadlessWindowServices* services = nullptr;
WindowHandle hostWindow = 0;

// The UIs, one slot per instance (a second one for the same instance may be
// asked for and is refused), and what their host does in a write.
struct UiSlot {
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
};
UiSlot uis[kInstances];
const LV2UI_Descriptor* uiDescriptor = nullptr;
int closeInWrite = -1;  // the slot whose UI the next write closes
bool echoWrites = false;

void writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    UiSlot& slot = *static_cast<UiSlot*>(controller);
    check(size == sizeof(float) && format == 0 && buffer != nullptr);
    if (echoWrites && slot.handle != nullptr)
        uiDescriptor->port_event(slot.handle, port, size, format, buffer);
    if (closeInWrite >= 0 && &uis[closeInWrite] == &slot && slot.handle != nullptr) {
        uiDescriptor->cleanup(slot.handle);
        slot = {};
        closeInWrite = -1;
    }
}

int resizeCallback(LV2UI_Feature_Handle, int width, int height) {
    check(width > 0 && height > 0);
    return 0;
}
LV2UI_Resize resize = {nullptr, resizeCallback};

void closeUi(UiSlot& slot) {
    if (slot.handle != nullptr)
        uiDescriptor->cleanup(slot.handle);
    slot = {};
}

void uiCall(FuzzInput& in, LV2_Handle instance, UiSlot& slot) {
    switch (in.byte() % 5) {
    case 0: {
        // Instantiate (again, too) with what the bits say.
        const std::uint8_t bits = in.byte();
        int junk = 0;
        // Another plug-in's instance: some memory of an instance's size.
        std::uint64_t foreign[32] = {};
        std::vector<LV2_Feature> offered;
        if (bits & 1)
            offered.push_back({LV2_INSTANCE_ACCESS_URI, (bits & 32) ? static_cast<void*>(foreign) : instance});
        if (bits & 2)
            offered.push_back({LV2_UI__parent, (bits & 64) ? nullptr : HeadlessWindowServices::hostParent(hostWindow)});
        if (bits & 4)
            offered.push_back({LV2_UI__resize, (bits & 64) ? nullptr : &resize});
        if (bits & 8)
            offered.push_back({"urn:nobody:knows", &junk});
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& f : offered)
            list.push_back(&f);
        list.push_back(nullptr);
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle made = uiDescriptor->instantiate(uiDescriptor, (bits & 16) ? "urn:other" : "urn:tavro:hushwarden",
                                                      "/nonexistent/", (bits & 128) ? nullptr : writeFunction, &slot,
                                                      &widget, (bits & 1) || (bits & 2) ? list.data() : nullptr);
        // Without the instance or a parent there is no UI.
        // Nor a second one beside an open one.
        if (!(bits & 1) || (bits & 32) || !(bits & 2) || (bits & 64) || (bits & 16) || instance == nullptr ||
            slot.handle != nullptr)
            check(made == nullptr);
        if (made != nullptr) {
            if (slot.handle != nullptr)
                uiDescriptor->cleanup(made);  // a second UI cannot be had; never reached
            else
                slot = {made, widget};
        }
        break;
    }
    case 1: {
        const std::uint8_t pick = in.byte();
        const std::uint32_t port = pick < 240 ? pick % 20 : in.u32();
        const float value = in.value();
        const std::uint32_t size = in.byte() % 4 == 0 ? in.byte() : sizeof(float);
        const std::uint32_t format = in.byte() % 4 == 0 ? in.u32() : 0;
        if (slot.handle != nullptr)
            uiDescriptor->port_event(slot.handle, port, size, format, in.byte() % 8 == 0 ? nullptr : &value);
        break;
    }
    case 2: {
        if (slot.handle == nullptr)
            break;
        closeInWrite = in.byte() % 4 == 0 ? int(&slot - uis) : -1;
        echoWrites = in.byte() % 2 == 0;
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
            uiDescriptor->extension_data(LV2_UI__idleInterface));
        const LV2UI_Handle handle = slot.handle;
        const int gone = idle->idle(handle);
        // Closed in a write: idle says so, and the slot was emptied.
        check(gone == (slot.handle == nullptr ? 1 : 0));
        closeInWrite = -1;
        break;
    }
    case 3: {
        // A click on the UI's window: an edit for the next idle to write.
        const WindowHandle window = WindowHandle(reinterpret_cast<std::uintptr_t>(slot.widget));
        const int x = in.byte() % 200, y = in.u16() % 283;
        if (slot.handle != nullptr && window != 0)
            services->click(window, x, y);
        services->advanceTime(in.byte());
        break;
    }
    default:
        closeUi(slot);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    services = new HeadlessWindowServices;
    useWindowServices(services);
    hostWindow = services->createHostWindow(400, 320);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const LV2_Descriptor* d = lv2_descriptor(0);
    check(d != nullptr && lv2_descriptor(1) == nullptr);
    uiDescriptor = lv2ui_descriptor(0);
    check(uiDescriptor != nullptr && lv2ui_descriptor(1) == nullptr);
    for (Buffer& b : buffers)
        b.reset();
    for (float& w : words)
        w = 0.0f;
    LV2_Handle handles[kInstances] = {};
    int junk = 0;
    const LV2_Feature odd[] = {{"urn:nobody:knows", &junk}, {"http://lv2plug.in/ns/ext/urid#map", nullptr}};
    const LV2_Feature* const features[] = {&odd[0], &odd[1], nullptr};

    while (!in.done()) {
        const int which = in.byte() % kInstances;
        LV2_Handle& h = handles[which];
        switch (in.byte() % 9) {
        case 0:
            if (h == nullptr)
                h = d->instantiate(d, rate(in), "/nonexistent/", in.byte() % 2 ? features : nullptr);
            break;
        case 1: {
            // Audio ports go to a buffer or null, every other index to a
            // control word or null; an index may be anything.
            const std::uint8_t pick = in.byte();
            const std::uint32_t port = pick < 240 ? pick % 20 : in.u32();
            const std::uint8_t target = in.byte();
            void* where = nullptr;
            if (target % 5 != 0)
                where = port < 4 ? static_cast<void*>(buffers[target % kBuffers].data())
                                 : static_cast<void*>(&words[target % kWords]);
            if (h != nullptr)
                d->connect_port(h, port, where);
            break;
        }
        case 2:
            words[in.byte() % kWords] = in.value();
            break;
        case 3:
            if (h != nullptr)
                d->run(h, in.u16() % (kFrames + 1));
            break;
        case 4:
            if (h != nullptr)
                d->activate(h);
            break;
        case 5:
            if (h != nullptr)
                d->deactivate(h);
            break;
        case 6:
            closeUi(uis[which]);
            if (h != nullptr)
                d->cleanup(h);
            h = nullptr;
            break;
        case 7:
            uiCall(in, h, uis[which]);
            break;
        default:
            // Samples a host might hand over: anything, NaN included.
            buffers[in.byte() % kBuffers].data()[in.u16() % kFrames] = in.value();
            break;
        }
        for (const Buffer& b : buffers)
            check(b.intact());
    }
    for (int k = 0; k < kInstances; ++k) {
        closeUi(uis[k]);
        if (handles[k] != nullptr)
            d->cleanup(handles[k]);
    }
    return 0;
}
