// The user's side of the open editor: presses, drags, the speaker button,
// the softgate and curve clicks, list choices with their refusal, the
// context menu and its commands, and the colours of the list items.
#include <cmath>

#include "core/LookAhead.h"
#include "editor/WaveView.h"
#include "tests/editor/OpenEditorFixture.h"

namespace {

using namespace geometry;

// An open editor whose look-ahead is zero both in the stored setting and in the effect. The
// latency is reported before the editor opens, so the first look-ahead command of a test counts as
// a real change.
class EditorInput : public OpenEditorFixture {
protected:
    void SetUp() override {
        OpenEditorFixture::SetUp();
        storeLookAheadSetting(0);
        effect->lookAhead.store(0);
        effect->reportLatency();
        ASSERT_TRUE(open());
    }
    // The window row of a fader's handle centre.
    template <class F>
    int handleRow(const F& fader, int top) {
        // Valid only for the fader's present value. Compute the row again after the value changes,
        // since the handle offset moves with it.
        return top + fader.getHandleOffset();
    }
    Rect itemRectOf(int k) { return rectAt(1, 1 + k * 16, 60, 16); }
};

TEST_F(EditorInput, FineStepsOnTheThresholdFaderMoveByOneWithinTheRange) {
    struct Case {
        float start;
        int rowsFromHandle;
        float expected;
    };
    // The presses lie at least 20 rows from the handle centre because the large handle is grabbed
    // up to 16 rows away, and a grab would jump to the row instead of stepping. From 59.5 the
    // handle rests at offset 102, so a press 40 rows higher, at 62, is well clear of it and steps
    // down to 58.5.
    const Case cases[] = {{10, 20, 11}, {10, -20, 9}, {30.5f, 20, 31.5f}, {59.5f, -40, 58.5f}};
    for (const Case& c : cases) {
        effect->setParameter(paramThreshold, c.start);
        idle();
        // Sets the fader to the exact start value, so both the handle row computed next and the
        // step begin from it.
        editor().state.faders[faderThreshold]->setValue(c.start);
        const int row = handleRow(*editor().state.faders[faderThreshold], thresholdFaderPlace.top);
        services.click(window(), 30, row + c.rowsFromHandle);
        EXPECT_EQ(effect->threshold.load(), c.expected) << "from " << c.start << ", " << c.rowsFromHandle;
        EXPECT_EQ(effect->thresholdAmplitude.load(), thresholdToAmplitude(c.expected));
        EXPECT_FLOAT_EQ(lastAutomation(paramThreshold), c.expected / 1000.0f) << "the host hears raw / 1000";
    }
}

TEST_F(EditorInput, AFineStepOnTheAttackFaderMovesTheSquareByOneHundredTwenty) {
    // The attack fader runs against its parameter and holds the square of the distance from 69.
    // One step takes it from 0 to 120, whose root is 10.95, cut to 10, so the attack becomes 69 -
    // 10 = 59.
    effect->setParameter(paramAttack, 69.0f);  // the fader at its top, value 0
    idle();
    ASSERT_EQ(editor().state.faders[faderAttack]->getValue(), 0.0f);
    services.click(window(), 70, handleRow(*editor().state.faders[faderAttack], attackFaderPlace.top) + 30);
    EXPECT_EQ(editor().state.faders[faderAttack]->getValue(), 120.0f);
    EXPECT_EQ(effect->attack.load(), 59.0f) << "69 - integer part of the square root of 120";
    EXPECT_EQ(effect->dragTarget, 0) << "the release ends the drag";
}

TEST_F(EditorInput, PressesOnHoldReleaseAndZoomSendTheirMappedValues) {
    // Grabs at the handle centre rows below the top: the value under the row.
    services.drag(window(), 105, 118, 105, 118 + 103, keyLeftButton);
    EXPECT_EQ(effect->hold.load(), 0.0f) << "the bottom of the hold fader is the shortest hold";
    services.drag(window(), 140, 118 + 88, 140, 0, keyLeftButton);
    EXPECT_EQ(effect->release.load(), 900.0f) << "far above the track: the longest release";
    effect->setParameter(paramZoom, 1.0f);
    idle();
    // Zoom 1 rests the handle on the fader's top row, 222, so the press there grabs it. Row 600
    // lies far below the travel and is clamped to the maximum, 16, which the host hears as 16 /
    // 1000.
    services.drag(window(), 308, 222, 308, 600, keyLeftButton);
    EXPECT_EQ(effect->zoom.load(), 16);
    EXPECT_FLOAT_EQ(lastAutomation(paramZoom), 0.016f);
}

TEST_F(EditorInput, AFineStepHeldAndMovedTurnsIntoADragButNotWithShift) {
    effect->setParameter(paramThreshold, 10.0f);
    idle();
    const int row = handleRow(*editor().state.faders[faderThreshold], thresholdFaderPlace.top);
    // At threshold 10 the handle offset is 15, so this press is 40 rows below the centre: outside
    // the grab zone but inside the fine-step zone. It steps once and still leaves the fader as the
    // drag target, which lets the later move take over.
    services.mouseDown(window(), 30, row + 40);
    EXPECT_EQ(effect->threshold.load(), 11.0f);
    EXPECT_EQ(effect->dragTarget, 1);
    services.mouseMove(window(), 30, row + 40, keyLeftButton | keyShift);
    EXPECT_EQ(effect->threshold.load(), 11.0f) << "Shift held: nothing moves";
    services.mouseMove(window(), 200, row + 40, keyLeftButton);
    // The row is 15 + 40 = 55 below the fader's top, so the value is 1 + 55 / 103 x 59, about
    // 32.5. It comes from the mouse row alone, not from the stepped value 11.
    const float dragged = thresholdFaderPlace.minimum + float(row + 40 - thresholdFaderPlace.top) / 103.0f * 59.0f;
    EXPECT_NEAR(effect->threshold.load(), dragged, 1e-4) << "the handle jumps to the mouse row, whatever x";
    services.mouseUp(window(), 200, row + 40);
    EXPECT_EQ(effect->dragTarget, 0);
    // The button flag is still set here, so only the cleared drag target keeps the fader still.
    services.mouseMove(window(), 30, 118, keyLeftButton);
    EXPECT_NEAR(effect->threshold.load(), dragged, 1e-4) << "no drag after the release";
}

TEST_F(EditorInput, ADragWhoseReleaseWasMissedContinuesWithTheButtonDown) {
    services.mouseDown(window(), 30, handleRow(*editor().state.faders[faderThreshold], thresholdFaderPlace.top));
    // No mouseUp is sent, so the drag target survives, and the next move with the button down
    // drives the same fader. Both rows lie beyond the travel and give the ends of the range, 60
    // and 1.
    services.mouseMove(window(), 30, 400, keyLeftButton);  // released outside the window
    EXPECT_EQ(effect->threshold.load(), 60.0f);
    services.mouseMove(window(), 30, 0, keyLeftButton);
    EXPECT_EQ(effect->threshold.load(), 1.0f);
}

TEST_F(EditorInput, ANewPressNeverContinuesADragWhoseReleaseWasMissed) {
    // Dragged to the top and released where the window did not see it; then
    // a softgate click whose button wobbles two rows before it comes up.
    services.mouseDown(window(), 30, handleRow(*editor().state.faders[faderThreshold], thresholdFaderPlace.top));
    services.mouseMove(window(), 30, 0, keyLeftButton);
    ASSERT_EQ(effect->threshold.load(), 1.0f);
    // Moves the threshold away from the 1 left by the drag, so a drag that wrongly went on would
    // show as a change from 40.
    effect->setParameter(paramThreshold, 40.0f);
    idle();
    // Drops the records of the drag and the reset, so the check below sees only what the softgate
    // click sends.
    automations().clear();
    services.mouseDown(window(), 334, 137);
    // Row 139 lies in the zone around the centre that gives softgate 0. The 31.25 expected below
    // therefore also shows that the press alone sets the softgate and the move does not.
    services.mouseMove(window(), 334, 139, keyLeftButton);
    services.mouseUp(window(), 334, 139);
    EXPECT_EQ(effect->threshold.load(), 40.0f) << "the press on the gate state display drags no fader";
    EXPECT_EQ(effect->softgate.load(), 31.25f);
    for (const Automation& a : automations())
        EXPECT_EQ(a.index, paramSoftgate) << "only the softgate is recorded";
}

TEST_F(EditorInput, TheSpeakerListensWhileHeldAndStopsWhenLeft) {
    ASSERT_TRUE(editor().state.speakerButton->isVisible());
    services.mouseDown(window(), 50, 260);
    EXPECT_EQ(effect->listenTrigger.load(), 1);
    EXPECT_TRUE(editor().state.speakerButton->isPressed());
    services.mouseMove(window(), 57, 273, keyLeftButton);  // the far corner still belongs to it
    EXPECT_EQ(effect->listenTrigger.load(), 1);
    // Column 58 is the first one past the button, which starts at 42 and includes column 42 + 15 =
    // 57. Leaving ends the listening for good, and only a new press can start it again.
    services.mouseMove(window(), 58, 260, keyLeftButton);
    EXPECT_EQ(effect->listenTrigger.load(), 0);
    services.mouseMove(window(), 50, 260, keyLeftButton);
    EXPECT_EQ(effect->listenTrigger.load(), 0) << "coming back does not resume";
    services.mouseUp(window(), 50, 260);

    // With no trigger source the button is hidden. A hidden BitmapButton still accepts presses
    // itself, so the editor has to keep them from starting the listening.
    effect->setParameter(paramTriggerSource, kTriggerSourceNone);
    idle();
    services.mouseDown(window(), 50, 260);
    EXPECT_EQ(effect->listenTrigger.load(), 0) << "a hidden button does not listen";
    services.mouseUp(window(), 50, 260);
}

TEST_F(EditorInput, SoftgateClicksFollowTheDistanceFromTheCentreRow) {
    struct Case {
        int y;
        float softgate;
    };
    // Row 141 is the centre, and rows up to 3 away give 0. Beyond that each row counts 1000 / 128
    // = 7.8125: row 137 is 4 away and gives 31.25, while rows 14 and 268 are both 127 away and
    // give 992.1875.
    const Case cases[] = {{141, 0}, {138, 0}, {144, 0}, {137, 31.25f}, {14, 992.1875f}, {268, 992.1875f}};
    for (const Case& c : cases) {
        effect->engine.envelopeState.store(Closed);
        // Empties the invalid area first, so the area found after the click was invalidated by the
        // click.
        services.paintPending(window());
        services.click(window(), 334, c.y);
        EXPECT_EQ(effect->softgate.load(), c.softgate) << "y " << c.y;
        EXPECT_EQ(effect->engine.gateGain.load(), float(double(c.softgate) / 1000.0))
            << "a resting gate takes it at once";
        EXPECT_FLOAT_EQ(lastAutomation(paramSoftgate), c.softgate / 1000.0f);
        EXPECT_FALSE(services.invalidArea(window()).empty());
    }
    effect->engine.envelopeState.store(Hold);
    // Row 100 is 41 rows from the centre, a softgate of 320.3125. If the click wrote the gain of
    // an open gate, it would drop from 1 to about 0.32.
    effect->engine.gateGain.store(1.0f);
    services.click(window(), 334, 100);
    EXPECT_EQ(effect->engine.gateGain.load(), 1.0f) << "an open gate keeps its gain";
}

TEST_F(EditorInput, TheCurveButtonCyclesAndRepaintsItsFace) {
    std::vector<float> sent;
    // Starts outside 0 to 2 are included because a parameter can hold them. Whatever the start,
    // each press must send one of the three curves.
    for (float start : {0.0f, -4.0f, 7.0f}) {
        effect->setParameter(paramReleaseCurve, start);
        idle();
        sent.clear();
        for (int k = 0; k < 3; ++k) {
            services.paintPending(window());
            services.click(window(), 140, 233);
            sent.push_back(effect->releaseCurve.load());
            const Rect inv = services.invalidArea(window());
            EXPECT_TRUE(inv.contains(curveButtonRect.left, curveButtonRect.top)) << "the button repaints";
        }
        for (float c : sent)
            EXPECT_TRUE(c == 0.0f || c == 1.0f || c == 2.0f) << "from " << start << " sent " << c;
        // Adding 3 before the second remainder folds negative starts into 0 to 2, since % keeps
        // the sign in C++: -4 % 3 is -1, and (-1 + 3) % 3 is 2. A start of 7 comes round to 1.
        EXPECT_EQ(sent[2], float(((int(start) % 3) + 3) % 3)) << "three presses come round again, from " << start;
    }
    // One press from curve 0 must bring up the logarithmic face. A pixel inside the button is
    // compared with the same pixel of the bitmap.
    effect->setParameter(paramReleaseCurve, 0.0f);
    services.click(window(), 140, 233);
    Surface& s = screen();
    EXPECT_EQ(s.colourAt(curveFaceRect.left + 5, curveFaceRect.top + 5), editorSkin()->logFaceBitmap.colourAt(5, 5));
}

TEST_F(EditorInput, TriggerChoicesOfGatesNoInstanceHoldsAreRefused) {
    AEffect* second = createExtra();  // holds gate number 1, "Gate 2"
    ASSERT_EQ(effectOf(second)->gateNumber.load(), 1.0f);
    idle();
    struct Case {
        int item;
        float source;
        int shown;
    };
    // The order matters, as each choice starts from the state the one before left. Items 4 and 15
    // name gates that nobody holds and are chosen while the source is 0, so source, selection and
    // automation must all read 0 afterwards. Item 1 is the second instance's gate, and item 16 is
    // accepted without any gate holding it.
    const Case cases[] = {{4, 0, 0}, {1, 1, 1}, {16, 16, 16}, {0, 0, 0}, {15, 0, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(services.chooseListItem(triggerList(), c.item));
        EXPECT_EQ(effect->triggerSource.load(), c.source) << "item " << c.item;
        EXPECT_EQ(services.listSelection(triggerList()), c.shown) << "item " << c.item;
        EXPECT_FLOAT_EQ(lastAutomation(paramTriggerSource), c.source / 1000.0f) << "item " << c.item;
        idle();
    }
    ASSERT_TRUE(services.chooseListItem(filterList(), 2));
    EXPECT_EQ(effect->triggerFilter.load(), 2.0f);
    // Source 16 disables the filter list, and the idle call lets the editor apply that before the
    // choice is tried.
    effect->setParameter(paramTriggerSource, 16.0f);
    idle();
    EXPECT_FALSE(services.chooseListItem(filterList(), 1)) << "a disabled list takes no choice";
}

TEST_F(EditorInput, TheSingleItemOfAHighGateNumberMeansTheOwnInput) {
    close();
    // Moving this effect to number 20 gives up gate 0, which the next instance then takes. With
    // gate 0 held, reading list item 0 as source 0 would be accepted, so only the right mapping to
    // the own number ends at 20.
    effect->setParameter(paramGateNumber, 20.0f);
    effect->setParameter(paramTriggerSource, 20.0f);
    AEffect* other = createExtra();  // takes gate 0, so that gate 0 is held
    ASSERT_EQ(effectOf(other)->gateNumber.load(), 0.0f);
    ASSERT_TRUE(open());
    // Starts from another source, so the choice of the single item has to change the value to
    // reach 20.
    effect->setParameter(paramTriggerSource, 16.0f);
    idle();
    ASSERT_TRUE(services.chooseListItem(triggerList(), 0));
    EXPECT_EQ(effect->triggerSource.load(), 20.0f) << "not gate 0";
}

TEST_F(EditorInput, TheContextMenuShowsInsideTheWindowOnly) {
    services.rightClick(window(), 200, 100);
    EXPECT_EQ(services.menusShown(), 1);
    EXPECT_EQ(services.focusedWindow(), window());
    EXPECT_EQ(services.lastMenu().owner, window());
    // Both halves set to 0xFFFF stand for the point -1, -1, which a context menu message carries
    // when it comes from the keyboard. It opens no menu, and neither do the two clicks outside, so
    // the count stays at 1.
    services.contextMenu(window(), 0xFFFF, 0xFFFF);  // from the keyboard
    services.rightClick(window(), 362, 100);
    services.rightClick(window(), -1, 100);
    EXPECT_EQ(services.menusShown(), 1);
}

TEST_F(EditorInput, TheContextMenuShowsOnMonitorsLeftOfAndAboveThePrimary) {
    // Screen points with negative coordinates arrive as the message packs
    // them, two 16-bit halves.
    const WindowHandle farHost = services.createHostWindow(400, 320, -1500, -700);
    // The editor is closed and opened again because its window has to be a child of the far host
    // window.
    close();
    ASSERT_EQ(openOn(record, farHost), 1);
    services.rightClick(window(), 200, 100);
    ASSERT_EQ(services.menusShown(), 1);
    // The host origin plus the click: -1500 + 200 = -1300 and -700 + 100 = -600. Packed in 16
    // bits, -1300 travels as 64236, so the halves must be read as signed numbers, or the point
    // would seem to lie far to the right.
    EXPECT_EQ(services.lastMenu().screenX, -1300);
    EXPECT_EQ(services.lastMenu().screenY, -600);
    services.rightClick(window(), 362, 100);
    EXPECT_EQ(services.menusShown(), 1) << "outside the window still no menu";
}

TEST_F(EditorInput, LookAheadCommandsSetLatencyMoveTheCheckAndStoreTheSetting) {
    struct Case {
        int command;
        std::uint32_t ms;
        bool reported;  // the latency changed: the host hears audioMasterIOChanged
    };
    // Each command starts from the state the one before left. Choosing 10 ms twice shows that an
    // unchanged latency is not reported again, though the check mark and the stored setting must
    // still be right.
    const Case cases[] = {{lookAheadCommand5ms, 5, true},
                          {lookAheadCommand10ms, 10, true},
                          {lookAheadCommand10ms, 10, false},
                          {lookAheadCommand0ms, 0, true}};
    for (const Case& c : cases) {
        const std::size_t reportsBefore = latencyReports().size();
        // The answer has to be in place before the right click, because the command is carried out
        // during that click.
        services.setMenuAnswer(c.command);
        services.rightClick(window(), 100, 100);
        EXPECT_EQ(effect->lookAhead.load(), c.ms);
        EXPECT_EQ(record->initialDelay, lookAheadFrames(c.ms, effect->getSampleRate()));
        ASSERT_EQ(latencyReports().size(), reportsBefore + (c.reported ? 1 : 0)) << c.ms << " ms";
        if (c.reported) {
            EXPECT_EQ(latencyReports().back(), lookAheadFrames(c.ms, effect->getSampleRate()))
                << "the record holds the new latency when the host is told";
        }
        for (int other : {lookAheadCommand0ms, lookAheadCommand5ms, lookAheadCommand10ms})
            EXPECT_EQ(services.menuItemChecked(editor().state.contextMenu, other), other == c.command);
        // No command stores 99, so a read that left the variable untouched would fail the
        // comparison.
        std::uint32_t stored = 99;
        ASSERT_TRUE(readLookAheadSetting(stored));
        EXPECT_EQ(stored, c.ms);
    }
}

TEST_F(EditorInput, InfoShowsTheProductBoxAndHelpOpensTheHelpWindow) {
    services.setMenuAnswer(infoCommand);
    services.rightClick(window(), 100, 100);
    ASSERT_EQ(services.messageBoxes().size(), 1u);
    EXPECT_EQ(services.messageBoxes()[0].title, "Info");
    EXPECT_EQ(services.messageBoxes()[0].text, "Hushwarden version 2.3\n\nVST PlugIn Technology by Steinberg");
    EXPECT_EQ(services.messageBoxes()[0].owner, window());

    services.setMenuAnswer(helpCommand);
    services.rightClick(window(), 100, 100);
    const WindowHandle help = editor().help().window();
    ASSERT_NE(help, 0u);
    EXPECT_EQ(services.windowTitle(help), "Hushwarden Help");
    EXPECT_EQ(services.ownerOf(help), hostWindow) << "owned by the host's top-level window";
    // Closes the first help window, so that the click on the help mark has a window to open.
    services.closeWindow(help);
    services.click(window(), 310, 190);  // the help mark
    EXPECT_NE(editor().help().window(), 0u);
}

TEST_F(EditorInput, AWaveViewClickTakesTheDetailedSnapshot) {
    // Fills the history with one level, so every wave column taken from it has a known value: 0.5
    // becomes 16384, half of 32768.
    for (int k = 0; k < kHistoryColumns; ++k)
        effect->engine.gateHistory[historyAudioMax][k].store(0.5f);
    services.click(window(), 200, 100);
    EXPECT_EQ(effect->waveColumnIndex, 0);
    for (int k = 0; k < kWaveColumns; ++k)
        ASSERT_EQ(effect->waveColumns[detailRow][k], 1) << k;
    EXPECT_EQ(effect->waveColumns[inputMaxRow][0], 16384);
    // Lets one display timer period pass, since the new columns reach the window with the timer's
    // drawing and not with the click.
    services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
    EXPECT_EQ(screen().colourAt(waveOnWindow.left + 60, waveOnWindow.top + 1).b >= 90, true)
        << "the blue ground of the detailed columns reaches the window";
}

TEST_F(EditorInput, ListItemsAreDrawnWithBothColourTables) {
    AEffect* second = createExtra();  // gate 1 held
    (void)second;
    struct Case {
        int list;  // 1 trigger, 2 filter
        float source;
        int item;
        bool highlighted;
        Colour ground;
        Colour ink;
    };
    // As grounds, green marks a highlighted item that can be chosen, red a highlighted gate that
    // nobody holds, and black an item without highlight. As text, white marks a usable item and
    // grey an unusable one. Source 16 disables the filter list, so its items stay grey on black
    // even when highlighted.
    const Colour green{0, 100, 0}, red{100, 0, 0}, black{0, 0, 0}, white{255, 255, 255}, grey{90, 90, 90};
    const Case cases[] = {
        {1, 0, 1, true, green, white},  {1, 0, 4, true, red, grey},     {1, 0, 1, false, black, white},
        {1, 0, 4, false, black, grey},  {1, 0, 16, true, green, white}, {1, 0, 0, true, green, white},
        {2, 0, 1, true, green, white},  {2, 0, 1, false, black, white}, {2, 16, 1, true, black, grey},
        {2, 16, 2, false, black, grey},
    };
    for (const Case& c : cases) {
        effect->setParameter(paramTriggerSource, c.source);
        idle();
        const WindowHandle list = c.list == 1 ? triggerList() : filterList();
        Surface dropped;
        // -1 asks for the list with no item highlighted.
        ASSERT_TRUE(services.droppedListPixels(list, c.highlighted ? c.item : -1, dropped));
        // Items are 16 rows high inside a border of one pixel, so item 4 covers rows 65 to 80.
        const Rect r = rectAt(1, 1 + c.item * 16, dropped.width() - 2, 16);
        EXPECT_EQ(dropped.colourAt(r.right - 2, r.top), c.ground) << "list " << c.list << " item " << c.item;
        // Glyph edges blend; the strongest pixels come near the text colour.
        auto near = [](Colour a, Colour b) {
            // The tolerance of 48 is wide enough for blended glyph edges and too narrow for a
            // ground to pass as text. Grey on black differs by 90 in each channel, and grey on red
            // by 90 in green and blue.
            return std::abs(a.r - b.r) < 48 && std::abs(a.g - b.g) < 48 && std::abs(a.b - b.b) < 48;
        };
        bool inked = false;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = 6; x < r.right; ++x)
                inked = inked || near(dropped.colourAt(x, y), c.ink);
        EXPECT_TRUE(inked) << "list " << c.list << " item " << c.item << " text colour";
        int brightest = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                brightest = std::max(brightest, int(dropped.colourAt(x, y).r));
        // The ground counts too: on the red one its 100 is brighter than the 90 of the grey text.
        // Only the red channel is compared.
        EXPECT_LE(brightest, std::max(c.ink.r, c.ground.r)) << "no text brighter than its colour";
        // The text begins at column 6, so the columns before it must show the plain ground over
        // the item's full height.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < 6; ++x)
                ASSERT_EQ(dropped.colourAt(x, y), c.ground) << "nothing left of x 6";
    }
}

}  // namespace
