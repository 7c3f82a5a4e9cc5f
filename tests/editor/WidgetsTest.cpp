// The software-drawn lists, menus and scroll bars: what a press at a point
// asks for, and where their parts lie.
#include <gtest/gtest.h>

#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/PopupMenuView.h"
#include "platform/widgets/ScrollBarView.h"

namespace {

using widgets::DropListPopup;
using widgets::PopupMenuView;
using widgets::ScrollBarView;

// Checks the geometry of three software-drawn controls without any window: coordinates go in, and
// requests, indices or rectangles come out. The scroll bar is probed on both sides of each part's
// edge, and the thumb's place is turned back into a position. The drop list and the menu are
// checked for the link between the rows on screen and the indices of their items, which differ
// once a list has scrolled or a submenu's items are skipped.
TEST(ScrollBar, PressesAskForLinesPagesAndTheThumb) {
    ScrollBarView bar(459);
    bar.set(0, 120, 34, 40);
    const Rect thumb = bar.thumbRect();
    struct Case {
        int y;
        int request;
    };
    const Case cases[] = {{0, scrollLineUp},
                          {16, scrollLineUp},
                          {458, scrollLineDown},
                          {442, scrollLineDown},
                          {thumb.top - 1, scrollPageUp},
                          {thumb.top, scrollThumbTrack},
                          {thumb.bottom - 1, scrollThumbTrack},
                          {thumb.bottom, scrollPageDown}};
    for (const Case& c : cases)
        EXPECT_EQ(bar.requestAt(8, c.y), c.request) << "row " << c.y;
    EXPECT_EQ(bar.requestAt(17, 200), -1);
    // The last position is 120 - 34 + 1 = 87, where the page of 34 just reaches the end of the
    // range.
    EXPECT_EQ(bar.lastPosition(), 87);
    // Dragging the thumb's top to a row and back gives the position again.
    for (int p : {0, 1, 40, 86, 87}) {
        bar.set(0, 120, 34, p);
        EXPECT_EQ(bar.thumbPositionAt(bar.thumbRect().top), p);
    }
    bar.set(0, 120, 34, 500);
    EXPECT_EQ(bar.position(), 87) << "the position stays within the range";
    // At the last position the thumb rests on the lower arrow, which takes the final 17 rows from
    // 442 on.
    EXPECT_EQ(bar.thumbRect().bottom, 459 - 17);
}

TEST(DropList, ItemsSitBelowEachOtherAndScrollWhenTheyDoNotFit) {
    // Inside the one pixel frame 276 rows remain, and 17 items of 16 rows need 272, so all of them
    // fit.
    DropListPopup all(62, 278, 17);
    EXPECT_EQ(all.visibleItems(), 17);
    EXPECT_EQ(all.itemRect(16), (Rect{1, 1 + 16 * 16, 61, 1 + 17 * 16}));
    EXPECT_EQ(all.itemAt(30, 1 + 16 * 16), 16);
    EXPECT_EQ(all.itemAt(0, 20), -1) << "the frame chooses nothing";
    DropListPopup few(47, 70, 17);
    // 68 inner rows hold four whole items; the four rows left over do not count.
    EXPECT_EQ(few.visibleItems(), 4);
    few.showItem(16);
    // Item 16 becomes the lowest visible one, so the top is 16 - 4 + 1 = 13.
    EXPECT_EQ(few.topItem(), 13);
    EXPECT_TRUE(few.itemRect(12).empty());
    EXPECT_EQ(few.itemAt(10, 1), 13);
}

TEST(PopupMenu, TheTopLevelSkipsTheSubmenusItems) {
    const MenuItem items[] = {
        {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
        {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
        {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
        {MenuItem::command, "Help", 40006, 0},
    };
    Font font;
    ASSERT_TRUE(font.create(14, 5));
    PopupMenuView top(items, 0, 7, font);
    // Entries hold indices into items. The submenu's three items follow it directly in the array,
    // so the top level goes from 0 straight to 4.
    EXPECT_EQ(top.entries(), (std::vector<int>{0, 4, 5, 6}));
    // Entry 3 counts within the view and stands for item 6, Help.
    const Rect help = top.entryRect(3);
    EXPECT_EQ(top.entryAt(help.left + 5, help.top + 2), 3);
    EXPECT_EQ(top.height(), 2 + 3 * PopupMenuView::kItemHeight + PopupMenuView::kSeparatorHeight + 2);
    PopupMenuView sub(items, 1, 3, font);
    EXPECT_EQ(sub.entries(), (std::vector<int>{1, 2, 3}));
    Surface s(top.width(), top.height());
    top.draw(s, 3, [](int) { return false; });
    // Sampled near the right edge, clear of the short label, to read the highlight itself.
    EXPECT_EQ(s.colourAt(help.right - 3, help.top + 1), (Colour{0, 120, 215})) << "the lit entry";
}

}  // namespace
