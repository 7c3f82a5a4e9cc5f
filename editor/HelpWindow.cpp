/*
 * Shows the scrollable manual in a window that each HelpWindow object opens on demand. The
 * constructor and destructor take and give back a share in the common font and window class;
 * between them, show creates or raises the window, scroll moves the position and asks for a
 * repaint, and paint draws everything relative to that position. A zero helpWindow means no window
 * is open, and destroyed restores that state when the window goes.
 */
#include "editor/HelpWindow.h"

#include <algorithm>

#include "editor/HelpText.h"
#include "platform/ProcessLock.h"
#include "platform/SharedLifetime.h"

namespace {

// The process-wide part: the help objects hold the font and the class.
// Instances are created and deleted on whatever threads the host uses, so
// the count and the creations go under the process lock of the editor's
// shared resources.
struct HelpShared {
    SharedLifetime objects;
    Font font;
};

HelpShared& shared() {
    static HelpShared s;
    return s;
}

}  // namespace

// The pointer is used after the lock is gone, so the caller must keep a HelpWindow alive
// meanwhile. Null also when the font could not be made; paint then shows the bands without text.
const Font* helpFont() {
    ProcessLock lock;
    const HelpShared& s = shared();
    return s.objects.users() > 0 && s.font.valid() ? &s.font : nullptr;
}

int helpObjectCount() { return shared().objects.users(); }

HelpWindow::HelpWindow() {
    HelpShared& s = shared();
    s.objects.acquire([&s] {
        s.font.create(14, 5);
        // A failed registration is not reported: every show then fails.
        windowServices().acquireWindowKind(helpWindowKind);
        return true;
    });
}

HelpWindow::~HelpWindow() {
    WindowServices& ws = windowServices();
    if (helpWindow != 0 && ws.isWindow(helpWindow)) {
        // Detached first, so that destroying the window sends no message to an object already
        // being destroyed.
        ws.setHandler(helpWindow, nullptr);
        ws.destroyWindow(helpWindow);
    }
    helpWindow = 0;
    HelpShared& s = shared();
    s.objects.release([&s, &ws] {
        s.font.release();
        ws.releaseWindowKind(helpWindowKind);
    });
}

int HelpWindow::show(WindowHandle owner) {
    WindowServices& ws = windowServices();
    if (helpWindow != 0 && ws.isWindow(helpWindow)) {
        ws.restoreAndActivate(helpWindow);
        return 0;
    }
    // Drops a stale handle, so that a failed creation leaves the object without a window.
    helpWindow = 0;
    const WindowHandle w = ws.createTopLevelWindow(helpWindowKind, owner, "Hushwarden Help", kOuterWidth, kOuterHeight,
                                                   this);
    if (w == 0)
        return 0;
    ws.setScrollBar(w, 0, kHelpLastLine, kHelpPageLines, 0);
    helpWindow = w;
    scrollPosition = 0;
    return 1;
}

void HelpWindow::paint(Surface& target, const Rect&) {
    const Rect c = target.bounds();
    target.fillRect(c, paperBrush);
    for (const HelpBand& band : helpBands) {
        const int t = c.top + (band.line - scrollPosition) * kLineHeight;
        if (band.height == kLineHeight)
            target.fillRect({c.left, t, c.right, t + kLineHeight}, entryBrush);
        else
            target.fillRect({c.left, t - 5, c.right, t - 5 + band.height}, headingBrush);
    }
    const Font* font = helpFont();
    if (font == nullptr)
        return;
    TextStyle style;
    style.colour = textColour;
    for (const HelpBlock& block : helpBlocks) {
        const Rect r{c.left + 4, c.top + (block.firstLine - scrollPosition) * kLineHeight, c.right - 4, 1024};
        target.drawText(block.text, r, *font, style, textLeft | textTop | textWordBreak);
    }
}

void HelpWindow::scroll(int request, int thumbPosition) {
    long long change = 0;
    switch (request) {
    case scrollLineUp:
        change = -1;
        break;
    case scrollLineDown:
        change = 1;
        break;
    case scrollPageUp:
        change = -8;
        break;
    case scrollPageDown:
        change = 8;
        break;
    case scrollThumbTrack:
        change = static_cast<long long>(thumbPosition) - scrollPosition;
        break;
    default:
        break;
    }
    // The last position is 120 - 34 + 1 = 87, so a page down from 85 stops at 87 and a page up
    // from 3 at 0. The sum is formed in long long, so an extreme thumb position cannot overflow
    // before the clamp.
    const int next = int(std::clamp<long long>(scrollPosition + change, 0, kHelpLastPosition));
    if (next == scrollPosition)
        return;
    scrollPosition = next;
    WindowServices& ws = windowServices();
    ws.setScrollBar(helpWindow, 0, kHelpLastLine, kHelpPageLines, scrollPosition);
    ws.invalidate(helpWindow, {});
}

void HelpWindow::destroyed() { helpWindow = 0; }
