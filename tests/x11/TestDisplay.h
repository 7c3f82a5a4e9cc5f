// The X11 tests' world: an Xvfb server started by the test program itself
// (on a display number it picks, whatever DISPLAY the session has), and a
// test host with a connection of its own: a top-level window to hand to
// the plug-in, XTest input, pixels read back, windows and resources looked
// up, and every X error that reaches the host counted.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace xtest {

// Starts the server once for the whole program; false when Xvfb cannot run.
bool startServer();
void stopServer();

// A server of its own for a test that kills it.
struct PrivateServer {
    PrivateServer();
    ~PrivateServer();
    void kill();
    int pid = 0;
    std::string display;  // ":N"
};

// Polls until done() holds or the time is up (the plug-in answers on its own thread).
bool waitFor(const std::function<bool()>& done, int timeoutMs = 3000);

class Host {
public:
    // On the test server (DISPLAY), or on the one named.
    explicit Host(const char* display = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    xcb_connection_t* connection() const { return c; }
    xcb_window_t root() const { return screen->root; }
    // The host's editor frame: a mapped top-level window.
    xcb_window_t makeWindow(int width, int height, int x = 0, int y = 0);
    // The same with a 32-bit (ARGB) visual, as compositing hosts make; 0 when the server has none.
    xcb_window_t makeArgbWindow(int width, int height);
    void destroyWindow(xcb_window_t w);

    std::vector<xcb_window_t> children(xcb_window_t w);
    bool exists(xcb_window_t w);
    struct Geometry {
        int x, y, width, height;
    };
    Geometry geometry(xcb_window_t w);
    // A window's origin on the screen.
    void rootOrigin(xcb_window_t w, int& x, int& y);
    bool viewable(xcb_window_t w);
    // Whether another client holds the keyboard grab, as a dropped list or
    // a menu takes it just after it maps: keys sent before would go past it.
    bool keyboardGrabbed();
    // The window that has the keyboard focus.
    xcb_window_t focus();
    bool overrideRedirect(xcb_window_t w);
    std::string property(xcb_window_t w, const char* name, xcb_atom_t type);
    xcb_atom_t atom(const char* name);
    // Top-level windows (children of the root) whose WM_NAME is title.
    std::vector<xcb_window_t> windowsTitled(const char* title);
    // Viewable override-redirect children of the root (popups).
    std::vector<xcb_window_t> popups();

    // The window's pixels as 0x00RRGGBB words, the top row first.
    bool read(xcb_window_t w, Surface& out);
    bool read(xcb_window_t w, const Rect& r, Surface& out);

    // XTest input at screen coordinates.
    void moveTo(int x, int y);
    void press(int button);
    void release(int button);
    void click(int x, int y, int button = 1);
    void key(unsigned keysym, bool withShift = false);
    // A window manager's close (WM_DELETE_WINDOW).
    void askToClose(xcb_window_t w);
    // Covers the window's area with an Expose, as the server does when
    // another window moves away.
    void expose(xcb_window_t w);

    void sync();
    // X errors (and nothing else) that arrived on the host's connection.
    int errorsSeen();

    // X-Resource: the resources held by the client that owns window w, by
    // type name ("WINDOW", "PIXMAP", "GC", ...), and the number of clients.
    std::vector<std::pair<std::string, int>> resourcesOfClientOwning(xcb_window_t w);
    int resourceTotalOfClientOwning(xcb_window_t w);
    int clientCount();

private:
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    int errors = 0;
};

}  // namespace xtest
