// The editor on a headless window, driven in any order: presses, drags and
// fine steps on the faders, the speaker button, parameter changes from the
// host with the controls following, display ticks, redraws, the snapshot,
// blocks of audio, picture requests, invalidations, a window that goes away
// and an editor that closes and opens again. Through the headless window
// services as well: the host's editor operations on a host window, mouse
// messages, clicks, drags, context menus with their choice, list choices,
// scroll requests and time passing, sent to any of the session's windows
// (the editor's and its lists once it makes them, the help window), the
// host destroying its window, the host reopening the editor into the
// window it keeps while another instance's editor stays open, and a host
// that answers the editor's callbacks by closing the effect or the editor,
// reopening it or idling it.
//
// Each operation is one byte (its number modulo the table's length)
// followed by its arguments; new input paths join as new rows of the table.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/EditorPicture.h"
#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorRender.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/GateViews.h"
#include "editor/HelpWindow.h"
#include "editor/WaveView.h"
#include "effect/GateEffectEdit.h"
#include "platform/MemoryCanvas.h"
#include "platform/WindowServices.h"
#include "platform/headless/HeadlessWindowServices.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace geometry;

// How the host answers the editor's callbacks (automation, a latency
// change) about the session's effect: nothing, closing the effect, closing
// the editor, closing and reopening it on the host's window, or idling it.
enum HostAnswer : int { answerNothing, answerClose, answerEditClose, answerReopen, answerIdle, answerCount };
HostAnswer hostAnswer = answerNothing;
AEffect* answering = nullptr;     // the session's record
void* answeringParent = nullptr;  // its host window, for a reopen
bool closedByHost = false;

VstIntPtr VSTCALLBACK hostCallback(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (e == nullptr || e != answering || (opcode != audioMasterAutomate && opcode != audioMasterIOChanged))
        return opcode == audioMasterVersion ? 2400 : 0;
    switch (hostAnswer) {
    case answerClose:
        answering = nullptr;
        closedByHost = true;
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        break;
    case answerEditClose:
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
        break;
    case answerReopen:
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effEditOpen, 0, 0, answeringParent, 0.0f);
        break;
    case answerIdle:
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
        break;
    default:
        break;
    }
    return 0;
}

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Installed for the whole run, before any effect exists.
HeadlessWindowServices* services = nullptr;

struct Session {
    AEffect* record = nullptr;
    WindowHandle host = 0;         // the host's window, parent of the editor's
    WindowHandle firstHandle = 0;  // handles of this session count up from here
    std::unique_ptr<HelpWindow> help;
    GateEffect* effect = nullptr;
    std::unique_ptr<MemoryCanvas> window;
    EditorState state;
    bool holdsSkin = false;
    // Another instance whose editor stays open in a window of its own, made
    // by the first reopening.
    AEffect* other = nullptr;
    WindowHandle otherHost = 0;

    void openOther() {
        if (other != nullptr)
            return;
        otherHost = services->createHostWindow(400, 320, 600, 80);
        other = createGateEffect(hostCallback);
        check(other != nullptr);
        other->dispatcher(other, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(otherHost), 0.0f);
    }
    void closeOther() {
        if (other == nullptr)
            return;
        other->dispatcher(other, effEditClose, 0, 0, nullptr, 0.0f);
        other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
        services->destroyWindow(otherHost);
        other = nullptr;
    }

    void open() {
        holdsSkin = acquireEditorSkin();
        check(holdsSkin);
        window = std::make_unique<MemoryCanvas>(kWindowWidth, kWindowHeight);
        state.window = window.get();
        if (createSurfaces(state, *editorSkin()))
            createControls(state, *editorSkin());
        updateControls(*effect, state);
        redrawWave(*effect, state);
    }
    void close() {
        releaseEditorState(state);
        state.window = nullptr;
        window.reset();
        if (holdsSkin)
            releaseEditorSkin();
        holdsSkin = false;
    }
    // A new effect in place of one the host closed from a callback.
    void replaceEffect() {
        close();
        record = createGateEffect(hostCallback);
        check(record != nullptr);
        effect = static_cast<GateEffect*>(AudioEffectX::fromAEffect(record));
        answering = record;
        closedByHost = false;
        open();
    }
};

// A point mostly on or near the window, now and then anywhere a mouse
// message can say (its coordinates are 16-bit signed words).
void point(FuzzInput& in, int& x, int& y) {
    if (in.byte() < 224) {
        x = int(in.u16() % (kWindowWidth + 80)) - 40;
        y = int(in.u16() % (kWindowHeight + 80)) - 40;
    } else {
        x = int(std::int16_t(in.u16()));
        y = int(std::int16_t(in.u16()));
    }
}

// One of the session's windows (or lists) by number; most are no live
// window, which every injection answers with false.
WindowHandle anyWindow(Session& s, FuzzInput& in) { return s.firstHandle + in.byte() % 32; }

// One of the five faders by number (its row in geometry::faderRows); runs
// `use` on it when the editor has it.
template <class Use>
void withFader(EditorState& s, std::uint8_t which, Use use) {
    if (const std::unique_ptr<FaderControl>& fader = s.faders[which % geometry::kFaderCount])
        use(*fader);
}

void processBlock(AEffect* e, FuzzInput& in) {
    const int frames = int(in.u16() % 6000);
    const float level = in.value();
    std::vector<float> left(std::size_t(frames) + 1), right(std::size_t(frames) + 1);
    for (int i = 0; i < frames; ++i) {
        left[std::size_t(i)] = (i / 50) % 2 == 0 ? level : -level;
        right[std::size_t(i)] = level * 0.5f;
    }
    float* io[2] = {left.data(), right.data()};
    e->processReplacing(e, io, io, frames);
}

void pictureRequest(AEffect* e, FuzzInput& in) {
    if (in.byte() % 2 == 0) {
        e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDisplayTick, nullptr, 0.0f);
        return;
    }
    std::vector<std::uint32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    EditorPicture p{VstInt32(sizeof(EditorPicture)), kWindowWidth, kWindowHeight, kWindowWidth, pixels.data()};
    check(e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p, 0.0f) == 1);
}

using Operation = void (*)(Session&, FuzzInput&);

const Operation operations[] = {
    // a press on a fader: grab, else a fine step
    [](Session& s, FuzzInput& in) {
        int x, y;
        point(in, x, y);
        const float steps[] = {1.0f, 10.0f, 0.5f, 100.0f};
        const float step = steps[in.byte() % 4];  // the editor's own steps, never a host value
        withFader(s.state, in.byte(), [&](auto& f) {
            if (!f.grab(x, y))
                f.fineStep(x, y, step);
        });
    },
    // a drag of a fader to a point
    [](Session& s, FuzzInput& in) {
        int x, y;
        point(in, x, y);
        withFader(s.state, in.byte(), [&](auto& f) { f.drag(x, y); });
    },
    // the speaker button: a press, or its face and visibility changed
    [](Session& s, FuzzInput& in) {
        if (!s.state.speakerButton)
            return;
        int x, y;
        point(in, x, y);
        const std::uint8_t what = in.byte();
        if (what % 3 == 0)
            s.state.speakerButton->press(x, y);
        else if (what % 3 == 1)
            s.state.speakerButton->setPressed(what & 8 ? 1 : 0);
        else
            s.state.speakerButton->setVisible(what & 8 ? 1 : 0);
    },
    // a parameter from the host, the controls following
    [](Session& s, FuzzInput& in) {
        const VstInt32 index = in.byte() % 12;
        s.record->setParameter(s.record, index, in.value());
        updateControls(*s.effect, s.state);
    },
    [](Session& s, FuzzInput&) { displayTick(*s.effect, s.state); },
    [](Session& s, FuzzInput&) { redrawWave(*s.effect, s.state); },
    [](Session& s, FuzzInput&) {
        drawParameterGraph(*s.effect, s.state);
        drawGateStateDisplay(*s.effect, s.state);
        composeWaveView(*s.effect, s.state);
    },
    // a paint of the whole window
    [](Session& s, FuzzInput&) {
        if (s.window) {
            paintEditor(*s.effect, s.state, s.window->surface);
            drawValueRow(*s.effect, s.state, s.window->surface);
        }
    },
    [](Session& s, FuzzInput&) { takeDetailedSnapshot(*s.effect); },
    [](Session& s, FuzzInput& in) { processBlock(s.record, in); },
    [](Session& s, FuzzInput& in) { pictureRequest(s.record, in); },
    // an invalidation, and a paint taking it
    [](Session& s, FuzzInput& in) {
        int l, t, r, b;
        point(in, l, t);
        point(in, r, b);
        if (s.window) {
            s.window->invalidate(Rect{l, t, r, b});
            if (in.byte() % 2 == 0)
                s.window->takeInvalidArea();
        }
    },
    // the window goes away under the editor
    [](Session& s, FuzzInput&) {
        if (s.window)
            s.window->destroy();
    },
    // the editor closes and opens again
    [](Session& s, FuzzInput&) {
        s.close();
        s.open();
    },
    [](Session& s, FuzzInput&) {
        Surface picture;
        renderEditorImage(*s.effect, picture);
    },
    // the host's editor operations
    [](Session& s, FuzzInput& in) {
        switch (in.byte() % 4) {
        case 0:
            if (services->isWindow(s.host))
                s.record->dispatcher(s.record, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(s.host), 0.0f);
            break;
        case 1:
            s.record->dispatcher(s.record, effEditClose, 0, 0, nullptr, 0.0f);
            break;
        case 2:
            s.record->dispatcher(s.record, effEditIdle, 0, 0, nullptr, 0.0f);
            break;
        default: {
            ERect* rect = nullptr;
            s.record->dispatcher(s.record, effEditGetRect, 0, 0, &rect, 0.0f);
            break;
        }
        }
    },
    // mouse messages into any window
    [](Session& s, FuzzInput& in) {
        const WindowHandle w = anyWindow(s, in);
        int x, y;
        point(in, x, y);
        const unsigned keys = in.byte() & 0x1f;
        switch (in.byte() % 5) {
        case 0:
            services->mouseDown(w, x, y, keys | keyLeftButton);
            break;
        case 1:
            services->mouseMove(w, x, y, keys);
            break;
        case 2:
            services->mouseUp(w, x, y, keys & ~unsigned(keyLeftButton));
            break;
        case 3:
            services->click(w, x, y);
            break;
        default: {
            int x1, y1;
            point(in, x1, y1);
            services->drag(w, x, y, x1, y1, keys | keyLeftButton, 1 + in.byte() % 8);
            break;
        }
        }
    },
    // a context menu, answered with any command (0: dismissed)
    [](Session& s, FuzzInput& in) {
        const WindowHandle w = anyWindow(s, in);
        int x, y;
        point(in, x, y);
        services->setMenuAnswer(in.byte() < 200 ? 40000 + in.byte() % 16 : in.smallOrAny());
        services->rightClick(w, x, y);
    },
    [](Session& s, FuzzInput& in) {
        const WindowHandle w = anyWindow(s, in);
        services->chooseListItem(w, in.smallOrAny());
    },
    [](Session& s, FuzzInput& in) {
        const WindowHandle w = anyWindow(s, in);
        const int request = in.byte() % 10;
        services->scroll(w, request, in.smallOrAny());
    },
    [](Session&, FuzzInput& in) { services->advanceTime(int(in.u16() % 2000)); },
    // the help window shown for the host window, or closed by its user
    [](Session& s, FuzzInput& in) {
        if (!s.help)
            return;
        if (in.byte() % 2 == 0)
            s.help->show(s.host);
        else if (s.help->window() != 0)
            services->closeWindow(s.help->window());
    },
    // the host destroys its window (and so the editor's), then makes another
    [](Session& s, FuzzInput&) {
        services->destroyWindow(s.host);
        s.host = services->createHostWindow(400, 320);
        answeringParent = HeadlessWindowServices::hostParent(s.host);
    },
    // the host closes the editor and opens it again into the window it
    // keeps, twice, while another instance's editor stays open: the second
    // time makes nothing that the first did not (the window the close left
    // goes as the new one covers it)
    [](Session& s, FuzzInput&) {
        s.openOther();
        if (!services->isWindow(s.host))
            return;
        void* parent = HeadlessWindowServices::hostParent(s.host);
        s.record->dispatcher(s.record, effEditClose, 0, 0, nullptr, 0.0f);
        s.record->dispatcher(s.record, effEditOpen, 0, 0, parent, 0.0f);
        const int windows = services->liveWindows();
        s.record->dispatcher(s.record, effEditClose, 0, 0, nullptr, 0.0f);
        s.record->dispatcher(s.record, effEditOpen, 0, 0, parent, 0.0f);
        check(services->liveWindows() == windows);
    },
    // how the host answers the editor's callbacks from now on
    [](Session&, FuzzInput& in) { hostAnswer = HostAnswer(in.byte() % answerCount); },
};

constexpr std::size_t kOperations = sizeof operations / sizeof operations[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto home = std::filesystem::temp_directory_path() / ("hw-fuzz-editor-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    services = new HeadlessWindowServices;
    useWindowServices(services);
    // The skin is made once for the whole run, as in a host that keeps
    // another editor open; each input's editors then share it.
    if (!acquireEditorSkin())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Session s;
    s.host = services->createHostWindow(400, 320);
    s.firstHandle = s.host;
    s.record = createGateEffect(hostCallback);
    check(s.record != nullptr);
    s.effect = static_cast<GateEffect*>(AudioEffectX::fromAEffect(s.record));
    s.help = std::make_unique<HelpWindow>();
    s.open();
    hostAnswer = answerNothing;
    answering = s.record;
    answeringParent = HeadlessWindowServices::hostParent(s.host);
    closedByHost = false;
    for (int steps = 0; !in.done() && steps < 64; ++steps) {
        operations[in.byte() % kOperations](s, in);
        if (closedByHost)
            s.replaceEffect();
    }
    answering = nullptr;
    s.close();
    s.help.reset();
    s.closeOther();
    s.record->dispatcher(s.record, effEditClose, 0, 0, nullptr, 0.0f);
    s.record->dispatcher(s.record, effClose, 0, 0, nullptr, 0.0f);
    services->destroyWindow(s.host);
    check(openEditorCount() == 1);  // the run's own hold only
    // Nothing of the session outlives it: no window, timer or menu.
    check(services->liveWindows() == 0 && services->liveTimers() == 0 && services->liveMenus() == 0);
    return 0;
}
