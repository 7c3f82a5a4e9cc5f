// The help window of one effect: a top-level window with its own taskbar
// button and a vertical scroll bar, showing the manual (editor/HelpText)
// on white paper with a tinted band behind every heading and entry name.
// At most one window per effect: a second show brings the open one back.
//
// The class, the help font and the paper and band colours are shared by
// every HelpWindow of the process and live from the construction of the
// first to the destruction of the last.
//
// Construction and destruction: the thread that creates and deletes the
// effect. Everything else: user interface thread.
#pragma once

#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"

// The kind of the help windows: the class "HWHelp" with the arrow, the
// question icon and a white page behind.
inline constexpr WindowKind helpWindowKind{"HWHelp", WindowCursor::arrow, WindowIcon::question,
                                           WindowBackground::solid({255, 255, 255})};

class HelpWindow final : public WindowHandler {
public:
    static constexpr int kOuterWidth = 360;
    static constexpr int kOuterHeight = 484;
    static constexpr int kLineHeight = 14;
    static constexpr Colour paperBrush{255, 255, 255};
    static constexpr Colour entryBrush{240, 240, 240};
    static constexpr Colour headingBrush{220, 242, 255};
    static constexpr Colour textColour{0, 0, 0};

    HelpWindow();
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    // Opens the window for `owner` (the editor window; the top-level window
    // that contains it becomes the help window's owner), or restores and
    // activates the open one. 1 when it created a window, else 0.
    int show(WindowHandle owner);

    WindowHandle window() const { return helpWindow; }
    int position() const { return scrollPosition; }

    // The window's messages.
    void paint(Surface& target, const Rect& invalid) override;
    void scroll(int request, int thumbPosition) override;
    void destroyed() override;

private:
    WindowHandle helpWindow = 0;
    int scrollPosition = 0;
};

// The shared help font while any HelpWindow exists, else null; and how many
// exist.
const Font* helpFont();
int helpObjectCount();
