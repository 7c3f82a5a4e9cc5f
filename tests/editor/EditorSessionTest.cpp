// A user's whole session with the editor, as one story: open, drag the
// threshold, try "Gate 2" (no instance holds it), choose "-----", pick a
// look-ahead, read the help, close it, close the editor.
#include "core/LookAhead.h"
#include "editor/HelpWindow.h"
#include "tests/editor/OpenEditorFixture.h"

namespace {

using namespace geometry;
using EditorSession = OpenEditorFixture;

TEST_F(EditorSession, OpenDragChooseLookAheadHelpAndClose) {
    storeLookAheadSetting(0);
    effect->lookAhead.store(0);
    effect->reportLatency();
    effect->setParameter(paramThreshold, 10.0f);
    ASSERT_TRUE(open());
    const WindowHandle w = window();
    const EditorSkin& skin = *editorSkin();

    // Drag the threshold handle from its place to the bottom of its travel.
    const int handle = thresholdFaderPlace.top + editor().state.faders[faderThreshold]->getHandleOffset();
    services.drag(w, 34, handle, 34, thresholdFaderPlace.top + 103, keyLeftButton, 8);
    EXPECT_EQ(effect->threshold.load(), 60.0f);
    EXPECT_EQ(effect->rawParameter(paramThreshold), 60.0f);
    EXPECT_EQ(effect->getParameter(paramThreshold), lastAutomation(paramThreshold)) << "the host reads what it hears";
    EXPECT_FLOAT_EQ(lastAutomation(paramThreshold), 0.06f) << "the host hears raw / 1000";
    EXPECT_EQ(effect->thresholdAmplitude.load(), thresholdToAmplitude(60.0f));
    idle();
    Surface& s1 = screen();
    EXPECT_EQ(s1.colourAt(25, thresholdFaderPlace.top + 103), skin.faderHandleBitmap.colourAt(0, 16))
        << "the handle's centre line sits at the bottom";
    EXPECT_EQ(s1.colourAt(25, handle), skin.skinDC.colourAt(25, handle)) << "the old place shows the track";

    // "Gate 2": nobody holds gate number 1, so the list goes back to "internal".
    ASSERT_TRUE(services.chooseListItem(triggerList(), 1));
    EXPECT_EQ(effect->triggerSource.load(), 0.0f);
    EXPECT_EQ(services.listSelection(triggerList()), 0);
    EXPECT_FLOAT_EQ(lastAutomation(paramTriggerSource), 0.0f);
    idle();
    EXPECT_TRUE(editor().state.speakerButton->isVisible());

    // "-----": no trigger; the filter list greys out and the speaker goes.
    ASSERT_TRUE(services.chooseListItem(triggerList(), 16));
    EXPECT_EQ(effect->triggerSource.load(), 16.0f);
    EXPECT_FLOAT_EQ(lastAutomation(paramTriggerSource), 0.016f);
    idle();
    EXPECT_FALSE(services.listEnabled(filterList()));
    EXPECT_FALSE(editor().state.speakerButton->isVisible());
    Surface& s2 = screen();
    EXPECT_EQ(s2.colourAt(45, 255), skin.skinDC.colourAt(45, 255)) << "the speaker's place shows the skin";
    bool greyFilter = false, whiteFilter = false;
    for (int y = filterListRect.top; y < filterListRect.bottom; ++y)
        for (int x = filterListRect.left; x < filterListRect.right - 17; ++x) {
            const Colour c = s2.colourAt(x, y);
            greyFilter = greyFilter || (c.r > 60 && c.r <= 90 && c.r == c.g);
            whiteFilter = whiteFilter || c.r > 200;
        }
    EXPECT_TRUE(greyFilter && !whiteFilter) << "the filter list's text is grey";

    // Look ahead 10 ms from the context menu: latency, check mark, setting.
    services.setMenuAnswer(lookAheadCommand10ms);
    services.rightClick(w, 250, 60);
    EXPECT_EQ(effect->lookAhead.load(), 10u);
    EXPECT_EQ(record->initialDelay, 441);
    EXPECT_TRUE(services.menuItemChecked(editor().state.contextMenu, lookAheadCommand10ms));
    EXPECT_FALSE(services.menuItemChecked(editor().state.contextMenu, lookAheadCommand0ms));
    std::uint32_t stored = 0;
    ASSERT_TRUE(readLookAheadSetting(stored));
    EXPECT_EQ(stored, 10u);
    // The menu was shown with its submenu open on the chosen item.
    const Surface& menu = services.lastMenu().image;
    EXPECT_GT(menu.width(), 100);
    bool lit = false;
    for (int y = 0; y < menu.height(); ++y)
        for (int x = menu.width() / 2; x < menu.width(); ++x)
            lit = lit || menu.colourAt(x, y) == Colour{0, 120, 215};
    EXPECT_TRUE(lit) << "the chosen item is lit in the submenu";

    // Help from the menu, scrolled two pages down, then closed.
    services.setMenuAnswer(helpCommand);
    services.rightClick(w, 250, 60);
    const WindowHandle help = editor().help().window();
    ASSERT_TRUE(services.isWindow(help));
    services.scroll(help, scrollPageDown);
    services.scroll(help, scrollPageDown);
    EXPECT_EQ(editor().help().position(), 16);
    Surface page;
    services.snapshot(help, page);
    // "Tips :" (line 19) now on line 3 of the window.
    EXPECT_EQ(page.colourAt(200, 3 * 14), HelpWindow::entryBrush);
    EXPECT_EQ(page.colourAt(200, 3 * 14 - 1), HelpWindow::paperBrush);
    services.closeWindow(help);
    EXPECT_FALSE(services.isWindow(help));

    // Close: everything goes, the parameters stay as the session left them.
    close();
    EXPECT_EQ(openEditorWindowCount(), 0);
    EXPECT_EQ(services.liveLists(), 0);
    EXPECT_EQ(services.liveTimers(), 0);
    EXPECT_EQ(services.liveMenus(), 0);
    EXPECT_EQ(effect->threshold.load(), 60.0f);
    EXPECT_EQ(effect->triggerSource.load(), 16.0f);
    EXPECT_EQ(effect->lookAhead.load(), 10u);
    storeLookAheadSetting(0);
}

}  // namespace
