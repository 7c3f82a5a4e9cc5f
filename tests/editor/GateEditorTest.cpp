// The editor's lifecycle on the headless window services: what open makes,
// what close releases, the trigger list's items, update, the host
// destroying its window first, failed opens and the shared skin.
#include <cmath>

#include "core/EditorPicture.h"
#include "editor/EditorRender.h"
#include "editor/WaveView.h"
#include "tests/editor/OpenEditorFixture.h"

namespace {

using namespace geometry;
using GateEditorLife = OpenEditorFixture;

TEST_F(GateEditorLife, OpenMakesTheWindowListsMenuTimerAndShowsTheEffect) {
    // The host's window exists before the editor opens, so the window count below is taken
    // relative to this number.
    const int windowsBefore = services.liveWindows();
    ASSERT_TRUE(open());
    EXPECT_TRUE(editor().isOpen());
    EXPECT_EQ(openEditorWindowCount(), 1);
    EXPECT_NE(editorSkin(), nullptr);
    EXPECT_TRUE(services.kindRegistered(editorWindowKind.name));
    EXPECT_EQ(services.liveWindows(), windowsBefore + 3) << "the editor window and its two lists";
    EXPECT_EQ(services.liveLists(), 2);
    EXPECT_EQ(services.liveTimers(), 1);
    EXPECT_EQ(services.liveMenus(), 1);
    EXPECT_EQ(services.clientRect(window()), (Rect{0, 0, 362, 283}));
    EXPECT_EQ(editorWindowSlot(0), window());

    EXPECT_EQ(services.listCount(filterList()), 4);
    EXPECT_EQ(listItem(filterList(), 2), "mid");
    EXPECT_EQ(services.listSelection(filterList()), 0);
    EXPECT_EQ(services.listSelection(triggerList()), 0) << "gate 0, internal";
    EXPECT_TRUE(services.menuItemChecked(editor().state.contextMenu, lookAheadCommand0ms));
    EXPECT_FALSE(services.menuItemChecked(editor().state.contextMenu, lookAheadCommand5ms));

    // After one display tick the window shows what the off-screen picture of
    // the same instance shows: skin, controls, views and both closed lists.
    services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
    services.invalidate(window(), {});
    Surface picture;
    ASSERT_TRUE(renderEditorImage(*effect, picture));
    const Surface& s = screen();
    // The differing pixels are counted rather than asserted one by one, so a failure gives a
    // single message that tells a stray pixel from a missing control.
    int differing = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            differing += s.pixel(x, y) != picture.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the open window and the picture differ in " << differing << " pixels";
}

// One expectation about the trigger list: with this gate number the list has that many items, and
// the item at the zero-based position reads as the text. Several rows may probe the same list.
struct TriggerListCase {
    float gateNumber;
    int items;
    int item;
    const char* text;
};

TEST_F(GateEditorLife, TriggerListItemsFollowTheGateNumber) {
    // An instance numbered 0 to 15 finds "internal" at its own position and the other gates around
    // it. For gate number 3, item 0 is "Gate 1", item 3 is "internal", item 15 is "Gate 16" and
    // item 16 is "-----". From 16 upwards the list shrinks to the one item "internal".
    const TriggerListCase cases[] = {
        {3, 17, 3, "internal"}, {3, 17, 0, "Gate 1"},     {3, 17, 15, "Gate 16"}, {3, 17, 16, "-----"},
        {12, 17, 0, "Gate 1"},  {12, 17, 12, "internal"}, {16, 1, 0, "internal"}, {100, 1, 0, "internal"},
    };
    for (const TriggerListCase& c : cases) {
        effect->setParameter(paramGateNumber, c.gateNumber);
        // A source equal to the instance's own gate number means its own input. That is why the
        // test expects a selection even for 16 and 100, where the number itself is no position in
        // a one-item list.
        effect->setParameter(paramTriggerSource, c.gateNumber);
        ASSERT_TRUE(open());
        EXPECT_EQ(services.listCount(triggerList()), c.items) << "gate number " << c.gateNumber;
        EXPECT_EQ(listItem(triggerList(), c.item), c.text) << "gate number " << c.gateNumber << ", item " << c.item;
        EXPECT_GE(services.listSelection(triggerList()), 0) << "the own input is selected";
        close();
    }
}

TEST_F(GateEditorLife, CloseReleasesEverythingAndTheLeftWindowStaysQuiet) {
    const int windowsBefore = services.liveWindows();
    const int surfacesBefore = liveSurfaceCount();
    ASSERT_TRUE(open());
    const WindowHandle w = window();
    // Painting before the close gives the window something to let go of, so the surface count
    // after the close covers a window that was really drawn.
    services.paintPending(w);
    close();
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(openEditorWindowCount(), 0);
    EXPECT_EQ(editorSkin(), nullptr);
    EXPECT_FALSE(services.kindRegistered(editorWindowKind.name));
    EXPECT_EQ(services.liveLists(), 0);
    EXPECT_EQ(services.liveTimers(), 0);
    EXPECT_EQ(services.liveMenus(), 0);
    EXPECT_EQ(services.liveWindows(), windowsBefore) << "the last close destroys the windows the host left";
    EXPECT_EQ(liveSurfaceCount(), surfacesBefore);
    close();  // a second close does nothing
    EXPECT_EQ(openEditorWindowCount(), 0);
}

TEST_F(GateEditorLife, AWindowLeftByTheHostHearsNothingAndKeepsNoPixelsOnceTheEditorIsClosed) {
    AEffect* second = createExtra();
    ASSERT_TRUE(openOn(second, hostWindow));  // keeps the class and the skin alive
    // Taken after the second editor has opened, so its surfaces are part of the baseline and the
    // comparison after the close is about the first editor alone.
    const int surfacesBefore = liveSurfaceCount();
    ASSERT_TRUE(open());
    const WindowHandle w = window();
    services.paintPending(w);
    close();
    ASSERT_TRUE(services.isWindow(w)) << "close leaves the window to the host";
    EXPECT_EQ(liveSurfaceCount(), surfacesBefore) << "the left window's surface went with the editor";
    Surface shown;
    EXPECT_FALSE(services.snapshot(w, shown)) << "it shows nothing of ours";
    // From here the closed editor is prodded in turn by a parameter change, idle time, the clock,
    // a click and an invalidation. The paint count of 1 comes from the paint before the close, so
    // none of these may add to it.
    effect->setParameter(paramThreshold, 50.0f);
    idle();
    services.advanceTime(1000);
    // The click is at x 34, the column in which the threshold handle is dragged. A window still
    // connected to its editor could move the threshold away from 50 here.
    services.click(w, 34, 200);
    services.invalidate(w, {});
    EXPECT_EQ(services.paintCount(w), 1) << "only the paint while it was open";
    EXPECT_EQ(effect->threshold.load(), 50.0f) << "the click reached nobody";
    close(second);
    EXPECT_FALSE(services.isWindow(w)) << "the last editor's close takes the windows the host left";
}

// A host that keeps its editor frame and opens the editor into it again,
// while another instance's editor stays open: each open covers the window
// the last close left there, which goes, so nothing grows with the cycles.
TEST_F(GateEditorLife, ReopeningIntoAKeptWindowNeverPilesWindowsUp) {
    AEffect* second = createExtra();
    const WindowHandle otherHost = services.createHostWindow(400, 320, 600, 80);
    ASSERT_TRUE(openOn(second, otherHost));
    ASSERT_TRUE(open());
    close();
    // The baselines follow one full open and close, so they already include the window which that
    // close left in the host's frame. Taken earlier, they would be one window short and the first
    // cycle would fail.
    const int windows = services.liveWindows();
    const int surfaces = liveSurfaceCount();
    for (int k = 0; k < 1000; ++k) {
        ASSERT_TRUE(open()) << "cycle " << k;
        services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
        services.paintPending(window());
        close();
        ASSERT_EQ(services.liveWindows(), windows) << "cycle " << k;
        ASSERT_EQ(liveSurfaceCount(), surfaces) << "cycle " << k;
    }
    // Two slots are enough: one for the second instance's open editor and one for the window in
    // the kept frame, which the next open replaces.
    EXPECT_LE(editorWindowSlots(), 2);
    // This is the last editor to close, so its own window goes together with the one left in the
    // first frame.
    close(second);
    EXPECT_EQ(services.liveWindows(), 2) << "only the host's two windows";
}

// The list holds handles, and the system gives the handle of a destroyed
// window to later windows: a listed handle that now names a host's window
// is not ours to destroy. And every editor window of ours goes
// with the last close, however many there are.
TEST_F(GateEditorLife, TheLastCloseDestroysEveryEditorWindowOfOursAndNothingElse) {
    AEffect* second = createExtra();
    const WindowHandle otherHost = services.createHostWindow(400, 320, 600, 80);
    ASSERT_TRUE(openOn(second, otherHost));
    // 200 host frames, each kept with a closed editor's window in it.
    std::vector<WindowHandle> kept, left;
    for (int k = 0; k < 200; ++k) {
        // Giving each round a frame of its own keeps an open from covering the window left by the
        // round before, so 200 left windows really pile up for the last close to find.
        kept.push_back(services.createHostWindow(400, 320));
        ASSERT_TRUE(openOn(record, kept.back()));
        // The handle is noted while the editor is open, because the test needs it after the close,
        // when the editor no longer stands for that window.
        left.push_back(window());
        close();
    }
    // A stale slot whose handle came back as a host's window.
    const WindowHandle reused = services.createHostWindow(100, 100);
    // The slot is entered by hand, which stands in for the system handing out an old handle again.
    // The last close must tell from the window itself, not from the list, whether it may destroy
    // it.
    recordEditorWindow(reused, HeadlessWindowServices::hostParent(reused));
    close(second);
    int leftAlive = 0;
    for (WindowHandle w : left)
        leftAlive += services.isWindow(w);
    EXPECT_EQ(leftAlive, 0) << "every closed editor's window goes with the last close";
    EXPECT_TRUE(services.isWindow(reused)) << "a host's window under a listed handle stays";
    for (WindowHandle h : kept)
        EXPECT_TRUE(services.isWindow(h));
    // The stale slot is dropped as well, although its window stays alive.
    EXPECT_EQ(editorWindowSlots(), 0);
}

TEST_F(GateEditorLife, HostDestroyingItsWindowFirstClosesTheEditor) {
    ASSERT_TRUE(open());
    // The editor window is a child of this one and goes with it. The editor must notice that by
    // itself and release its timer, menu and skin before the host sends any close.
    services.destroyWindow(hostWindow);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(openEditorWindowCount(), 0);
    EXPECT_EQ(editorSkin(), nullptr);
    EXPECT_EQ(services.liveWindows(), 0);
    EXPECT_EQ(services.liveTimers(), 0);
    EXPECT_EQ(services.liveMenus(), 0);
    close();  // the host's later effEditClose
    EXPECT_EQ(openEditorWindowCount(), 0);
    // The old handle names a destroyed window, so the fixture's open needs a fresh parent before
    // it can work again.
    hostWindow = services.createHostWindow(400, 320);
    EXPECT_TRUE(open()) << "a new window opens as usual";
}

TEST_F(GateEditorLife, ASecondOpenMakesNoSecondWindowAndRefusesAnotherParent) {
    ASSERT_TRUE(open());
    const WindowHandle w = window();
    const int windows = services.liveWindows();
    // Both answers leave the window in place and differ just in what the host is told: 1 when the
    // parent matches, 0 when the editor sits in another one.
    EXPECT_EQ(openOn(record, hostWindow), 1) << "the same parent again: the window is there";
    const WindowHandle other = services.createHostWindow(400, 320, 500, 80);
    EXPECT_EQ(openOn(record, other), 0) << "another parent: the window stays where it is";
    EXPECT_EQ(window(), w);
    EXPECT_EQ(services.liveWindows(), windows + 1) << "only the second host window is new";
    close();
}

TEST_F(GateEditorLife, WithoutIdleTheDisplayTickRunsThePendingUpdate) {
    ASSERT_TRUE(open());
    effect->setParameter(paramHold, 250.0f);
    // Setting the parameter just marks an update as pending. The test calls no idle, so the timer
    // is left to carry it out.
    ASSERT_TRUE(editor().updatePending());
    services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
    EXPECT_FALSE(editor().updatePending());
    // The hold fader runs against its parameter: 250 shows as 350, and 100 shows as 500, each pair
    // adding up to 600.
    EXPECT_EQ(editor().state.faders[faderHold]->getValue(), 350.0f) << "a host that never idles still sees its change";
}

TEST_F(GateEditorLife, FailedOpenLeavesNothingAndALaterOpenWorks) {
    // The address of this integer is a non-null parent that the window services did not hand out.
    int foreign = 7;
    struct Case {
        const char* what;
        void (*arrange)(HeadlessWindowServices&);
        bool zeroParent;
        bool foreignParent;
    };
    // The first two rows switch on a fault in the services and pass a good parent. The last two
    // leave the services alone and pass a bad parent, so each row has a single cause of failure.
    const Case cases[] = {
        {"class registration fails", [](HeadlessWindowServices& s) { s.fail.kind = editorWindowKind.name; }, false,
         false},
        {"window creation fails", [](HeadlessWindowServices& s) { s.fail.childWindow = true; }, false, false},
        {"zero parent", [](HeadlessWindowServices&) {}, true, false},
        {"foreign parent", [](HeadlessWindowServices&) {}, false, true},
    };
    const int windowsBefore = services.liveWindows();
    const int surfacesBefore = liveSurfaceCount();
    for (const Case& c : cases) {
        c.arrange(services);
        void* parent = c.zeroParent      ? nullptr
                       : c.foreignParent ? static_cast<void*>(&foreign)
                                         : HeadlessWindowServices::hostParent(hostWindow);
        // The dispatcher is called directly because the parent varies from case to case. The
        // checks after it expect the state from before the call, whichever step of the open
        // failed.
        EXPECT_EQ(record->dispatcher(record, effEditOpen, 0, 0, parent, 0.0f), 0) << c.what;
        EXPECT_EQ(openEditorWindowCount(), 0) << c.what;
        EXPECT_EQ(editorSkin(), nullptr) << c.what;
        EXPECT_FALSE(services.kindRegistered(editorWindowKind.name)) << c.what;
        EXPECT_EQ(services.liveWindows(), windowsBefore) << c.what;
        EXPECT_EQ(liveSurfaceCount(), surfacesBefore) << c.what;
        // The faults stay set until cleared, so without this line the reopening below would fail
        // too.
        services.fail = {};
        ASSERT_TRUE(open()) << "after " << c.what;
        EXPECT_NE(editorSkin(), nullptr);
        close();
    }
}

TEST_F(GateEditorLife, DestroyingTheEffectWithItsEditorOpenClosesTheEditorFirst) {
    ASSERT_TRUE(open());
    // An open help window belongs to the editor as well, so it must be gone when the windows are
    // counted after effClose.
    editor().help().show(window());
    const int surfacesBefore = liveSurfaceCount();
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    // effClose destroys the effect, so the pointer is cleared to keep it from being used or closed
    // a second time.
    record = nullptr;
    EXPECT_EQ(openEditorWindowCount(), 0);
    EXPECT_EQ(editorSkin(), nullptr);
    EXPECT_EQ(services.liveWindows(), 1) << "only the host's window is left";
    EXPECT_EQ(services.liveTimers(), 0);
    EXPECT_EQ(services.liveMenus(), 0);
    // The baseline was taken with the editor open and includes its surfaces, so the count has to
    // fall below it rather than return to it.
    EXPECT_LT(liveSurfaceCount(), surfacesBefore);
    services.advanceTime(1000);  // nothing left to call into freed memory
}

TEST_F(GateEditorLife, TwoEditorsShareOneSkinUntilTheLastCloses) {
    AEffect* second = createExtra();
    const WindowHandle otherHost = services.createHostWindow(400, 320, 600, 80);
    ASSERT_TRUE(open());
    const EditorSkin* skin = editorSkin();
    ASSERT_TRUE(openOn(second, otherHost));
    EXPECT_EQ(editorSkin(), skin);
    EXPECT_EQ(openEditorWindowCount(), 2);
    // Slots are filled in the order of opening, so slot 1 belongs to the second editor.
    EXPECT_EQ(editorWindowSlot(1), editorOf(second)->state.editorWindow);
    close();
    EXPECT_EQ(editorSkin(), skin) << "the second editor keeps the skin";
    EXPECT_TRUE(services.kindRegistered(editorWindowKind.name));
    // The second editor still draws: a tick with a loud peak reaches its window.
    for (int k = 0; k < peakCount; ++k)
        effectOf(second)->engine.viewPeaks.value[k].store(k % 2 == 0 ? 0.9f : -0.9f);
    // The announcement follows the stores, so the tick finds all the peaks in place. Even indices
    // hold maxima and odd ones minima, hence 0.9 and -0.9 in turn.
    announceViewPeaksWrite(effectOf(second)->engine);
    effectOf(second)->engine.gateGain.store(1.0f);
    services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
    Surface s;
    services.snapshot(editorOf(second)->state.editorWindow, s);
    // The newest column is the rightmost one of the view, and row 128 is its zero row, which a
    // stroke from +0.9 to -0.9 must cross.
    EXPECT_NE(s.colourAt(waveOnWindow.right - 1, waveOnWindow.top + 128),
              skin->skinDC.colourAt(waveOnWindow.right - 1, waveOnWindow.top + 128))
        << "the newest column is drawn";
    close(second);
    EXPECT_EQ(editorSkin(), nullptr);
    EXPECT_FALSE(services.kindRegistered(editorWindowKind.name));
}

TEST_F(GateEditorLife, UpdateSetsControlsListsAndInvalidatesTheValueViews) {
    ASSERT_TRUE(open());
    struct Row {
        int index;
        float value;
        float fader;  // expected value of the fader
    };
    // The fader value is often not the parameter value. Threshold 35.7 loses its fraction and
    // gives 35. Out-of-range values land on a fixed end instead of the nearest one: threshold -4
    // and 1e9 both give 60, and release 950 and -1e9 both give 900.
    const Row rows[] = {
        {paramThreshold, 35.7f, 35.0f}, {paramThreshold, -4.0f, 60.0f}, {paramThreshold, 1e9f, 60.0f},
        {paramAttack, 59.0f, 100.0f},   {paramAttack, 80.0f, 4761.0f},  {paramHold, 700.0f, 600.0f},
        {paramHold, 100.0f, 500.0f},    {paramRelease, 950.0f, 900.0f}, {paramRelease, -1e9f, 900.0f},
        {paramZoom, -3.0f, 16.0f},      {paramZoom, 4.0f, 4.0f},
    };
    for (const Row& r : rows) {
        effect->setParameter(r.index, r.value);
        EXPECT_TRUE(editor().updatePending());
        // Painting first empties the invalid area left by the open or the previous row. What is
        // invalid after idle then comes from this row's update.
        services.paintPending(window());
        idle();
        EXPECT_FALSE(services.invalidArea(window()).empty());
        float v = 0;
        switch (r.index) {
        case paramThreshold:
            v = editor().state.faders[faderThreshold]->getValue();
            break;
        case paramAttack:
            v = editor().state.faders[faderAttack]->getValue();
            break;
        case paramHold:
            v = editor().state.faders[faderHold]->getValue();
            break;
        case paramRelease:
            v = editor().state.faders[faderRelease]->getValue();
            break;
        // The table holds five parameters, so what remains here is the zoom.
        default:
            v = editor().state.faders[faderZoom]->getValue();
            break;
        }
        EXPECT_EQ(v, r.fader) << "parameter " << r.index << " = " << r.value;
    }

    // Internal trigger: filter list enabled, speaker shown; anything else not.
    effect->setParameter(paramTriggerSource, kTriggerSourceNone);
    idle();
    EXPECT_FALSE(services.listEnabled(filterList()));
    EXPECT_FALSE(editor().state.speakerButton->isVisible());
    EXPECT_EQ(services.listSelection(triggerList()), 16);
    // The gate number is read from the effect, because the internal trigger is defined by the
    // source being equal to it.
    effect->setParameter(paramTriggerSource, effect->gateNumber.load());
    effect->setParameter(paramTriggerFilter, 3.0f);
    idle();
    EXPECT_TRUE(services.listEnabled(filterList()));
    EXPECT_TRUE(editor().state.speakerButton->isVisible());
    EXPECT_EQ(services.listSelection(triggerList()), 0);
    EXPECT_EQ(services.listSelection(filterList()), 3);
}

TEST_F(GateEditorLife, AChangeWhileClosedShowsAtTheNextOpen) {
    effect->setParameter(paramHold, 250.0f);
    effect->setParameter(paramTriggerFilter, 2.0f);
    // The update stays pending while there is no window to show it. The open must set the controls
    // itself, as no idle or tick runs before the checks.
    EXPECT_TRUE(editor().updatePending());
    ASSERT_TRUE(open());
    EXPECT_EQ(editor().state.faders[faderHold]->getValue(), 350.0f);
    EXPECT_EQ(services.listSelection(filterList()), 2);
}

TEST_F(GateEditorLife, AThousandOpenCloseCyclesLeaveNothingBehind) {
    const int windows = services.liveWindows();
    const int surfaces = liveSurfaceCount();
    for (int k = 0; k < 1000; ++k) {
        ASSERT_TRUE(open()) << "cycle " << k;
        services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
        services.paintPending(window());
        // Even cycles close through the host's call and odd ones through the loss of the host's
        // window, so each way must also leave things fit for the other.
        if (k % 2 == 0) {
            close();
        } else {
            // The other way round: the host's window goes, then effEditClose.
            services.destroyWindow(hostWindow);
            close();
            hostWindow = services.createHostWindow(400, 320);
        }
        ASSERT_EQ(openEditorWindowCount(), 0);
    }
    // The last cycle, number 999, is an odd one and has already made its new host window, so the
    // count is back at its starting value.
    EXPECT_EQ(services.liveWindows(), windows) << "only the host's own window";
    EXPECT_EQ(services.liveLists(), 0);
    EXPECT_EQ(services.liveTimers(), 0);
    EXPECT_EQ(services.liveMenus(), 0);
    EXPECT_EQ(liveSurfaceCount(), surfaces);
    EXPECT_EQ(editorSkin(), nullptr);
}

TEST_F(GateEditorLife, PictureRequestsAndAnOpenEditorNeverDisturbEachOther) {
    auto request = [&](VstIntPtr command, void* ptr) {
        return record->dispatcher(record, effVendorSpecific, kEditorPictureTag, command, ptr, 0.0f);
    };
    std::vector<std::uint32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    // The rows are packed, with a stride equal to the width. The first field carries the size of
    // the record, and a request with a different size is answered 0.
    EditorPicture picture{VstInt32(sizeof(EditorPicture)), kWindowWidth, kWindowHeight, kWindowWidth, pixels.data()};
    ASSERT_EQ(request(kEditorDisplayTick, nullptr), 1);  // the off-screen editor exists first
    ASSERT_TRUE(open());
    // Read after the requested tick, which has already moved the index by one. The later checks
    // count on from here.
    const std::uint8_t index = effect->waveColumnIndex;
    effect->engine.viewPeaks.value[peakAudioMaxRight].store(0.5f);
    announceViewPeaksWrite(effect->engine);
    // While the editor is open its timer is the one clock: requested ticks
    // append nothing and leave the peaks to it; a picture changes nothing.
    EXPECT_EQ(request(kEditorDisplayTick, nullptr), 1);
    EXPECT_EQ(effect->waveColumnIndex, index);
    EXPECT_EQ(effect->engine.viewPeaks.value[peakAudioMaxRight].load(), 0.5f);
    // Pending paints are done first, so that a difference between the two snapshots can come from
    // the picture request alone.
    services.paintPending(window());
    Surface before;
    services.snapshot(window(), before);
    EXPECT_EQ(request(kEditorDrawPicture, &picture), 1);
    Surface after;
    services.snapshot(window(), after);
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(effect->waveColumnIndex, index);

    services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
    EXPECT_EQ(effect->waveColumnIndex, (index + 1) % kWaveColumns) << "the open editor's tick appends";
    // The tick that stores a column also clears the peaks. The requested tick above left 0.5
    // standing, which is how the test knows that it took nothing.
    EXPECT_EQ(effect->engine.viewPeaks.value[peakAudioMaxRight].load(), 0.0f);
    close();

    // Closed again: the requested ticks take over from the columns the
    // editor left, and the picture shows them.
    EXPECT_EQ(request(kEditorDisplayTick, nullptr), 1);
    // One step came from the open editor's timer and one from this request, both on the same
    // index.
    EXPECT_EQ(effect->waveColumnIndex, (index + 2) % kWaveColumns);
    ASSERT_EQ(request(kEditorDrawPicture, &picture), 1);
    // The editor's column, one tick old, holds the 0.5 peak of the right
    // input: its stroke in the input pen from the zero row up to row 64.
    const int column = kWaveColumns - 2;
    // Reads the host's buffer by wave row. The stride equals the window width, so a pixel lies at
    // the window row times that width, plus the view's left edge and the column.
    auto shown = [&](int row) {
        return Colour::fromWord(
            pixels[std::size_t(waveOnWindow.top + row) * kWindowWidth + waveOnWindow.left + column]);
    };
    EXPECT_EQ(shown(100), EditorSkin::inputPen);
    EXPECT_EQ(shown(64), EditorSkin::inputPen);
    // Half of full scale reaches 64 rows above the zero row, 128 - 64 = 64, so row 60 lies just
    // beyond the tip of the stroke.
    EXPECT_NE(shown(60), EditorSkin::inputPen);
}

}  // namespace
