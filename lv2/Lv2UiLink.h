// What an LV2 instance offers its UI, which reaches it as the host's
// instance-access handle. The UI is a library of its own (lv2/ui/) with its
// own copy of the code it links, process-wide tables included. So it
// touches the instance only through this record's data, the effect's
// working values and editor state, and the effect's virtual operations,
// whose code is the instance library's: the parameter setter (which moves
// gate numbers) and the gate slot query reach that library's tables, the
// only ones the instances share. The UI's copy of those tables stays unused.
//
// The editor reports an edit to its host through the effect's host
// callback; an LV2 instance's callback is the plug-in's own
// (lv2HostCallback), which records the edit here. The UI takes the edits
// out on the host's user interface thread and hands them to the host's
// write function there.
//
// Everything inline, so that both libraries read the record alike;
// the tag and the layout check that a UI library sits beside the plug-in
// library it was built with (and, read from a foreign handle's first 16
// bytes, that the handle is not another plug-in's instance).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/AEffEditor.h"
#include "core/GateEffect.h"
#include "lv2/Lv2Ports.h"

// Posted to by the effect's parameter setter from any thread (the audio
// thread too, in run): a flag the open UI takes at its idle. It belongs to
// the instance, so it outlives every UI.
class Lv2UpdateFlag : public AEffEditor {
public:
    explicit Lv2UpdateFlag(AudioEffectX* effect) : AEffEditor(effect) {}
    // User interface thread: whether a change was posted since the last take.
    bool take() {
        if (updateFlag.load() == 0)
            return false;
        updateFlag.store(0);
        return true;
    }
};

static_assert(kLv2ParameterPorts <= 32, "one mask bit per parameter port");

struct Lv2UiEdits {
    std::uint32_t mask = 0;  // bit k: parameter k was edited
    float portValue[kLv2ParameterPorts] = {};
};

class Lv2UiLink {
public:
    static constexpr std::uint64_t kTag = 0x48776c7632756901ull;

    Lv2UiLink(GateEffect* effect, std::size_t instanceSize) : layout(instanceSize), effect(effect) {}

    // Any thread: whether a UI built beside `instanceSize` may use this.
    bool matches(std::size_t instanceSize) const { return tag == kTag && layout == instanceSize; }

    // The effect behind the instance, as a pointer the compiler cannot see
    // through, so that the UI's calls of its operations are virtual.
    GateEffect* gate() const { return effect; }

    // User interface thread: one UI at a time. False while another is attached.
    bool attach() {
        std::lock_guard<std::mutex> guard(mutex);
        if (attached)
            return false;
        attached = true;
        pending = {};
        return true;
    }
    void detach() {
        std::lock_guard<std::mutex> guard(mutex);
        attached = false;
        pending = {};
    }

    // The editor's thread (the effect's host callback): the editor set
    // parameter `index`, which its port now reads as `portValue`. Dropped
    // with no UI attached.
    void recordEdit(int index, float portValue) {
        if (index < 0 || index >= kLv2ParameterPorts)
            return;
        std::lock_guard<std::mutex> guard(mutex);
        if (!attached)
            return;
        pending.mask |= 1u << index;
        pending.portValue[index] = portValue;
    }
    // User interface thread: the edits since the last take, the latest
    // value of each.
    Lv2UiEdits takeEdits() {
        std::lock_guard<std::mutex> guard(mutex);
        Lv2UiEdits out = pending;
        pending = {};
        return out;
    }

private:
    const std::uint64_t tag = kTag;
    const std::size_t layout;
    GateEffect* const effect;
    std::mutex mutex;
    bool attached = false;
    Lv2UiEdits pending;
};
