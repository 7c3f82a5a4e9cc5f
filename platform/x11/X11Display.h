// The X11 backend's one connection to the display: the windows it made,
// their surfaces and timers, and the thread that reads the connection.
//
// The plug-in opens a connection of its own (xcb, the display named by
// DISPLAY) with the first window it makes and closes it when nothing needs
// it any more. xcb is chosen over Xlib because it leaves process-wide state
// alone: no error handler to install (an X error is an event on this
// connection, read and dropped here), no I/O error handler that ends the
// process when the server goes away (a broken connection only makes the
// calls fail), and no XInitThreads for the host to have called first.
//
// Threads. A host that calls effEditIdle gets the window messages on its
// own thread: each idle call takes a turn (the events read so far, the
// timers due, the paints), and the host's callbacks asked for in it are
// made before the idle call returns. One thread per connection, the event
// thread, takes the turns instead while no idle call has come for
// kHostIdleLapseMs, so that input and the display tick also run for a host
// that calls effEditIdle rarely or never. Turns and the host's calls into
// the editor take turns under one re-entrant lock, the user interface
// lock: a turn holds it from the first event it handles to the end of the
// paints that follow, every WindowServices call holds it, and the host's
// calls into the editor (GateEffectEdit) hold it around open, close, idle,
// the picture requests and the effect's construction and destruction; it
// comes before the process lock (platform/ProcessLock.h) in every thread,
// so the two cannot deadlock. Whoever holds it is "the user interface
// thread" of WindowServices.h: windows, surfaces, timers, lists, menus and
// every handler call belong to it. No call into the host is made while it
// is held (HostCalls.h). What the audio thread writes (the effect's working
// values, gain, peaks, history) stays outside the lock and is read as
// whole words, as on every platform.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/WindowServices.h"
#include "platform/x11/HostCalls.h"
#include "platform/x11/X11Link.h"

namespace x11 {

class Display;
struct Window;

// The handler of a window the backend draws itself (the parts of a
// drop-down list, of a menu, of a scroll bar and of the message box): the
// raw pointer and key events in place of the Win32-style mouse messages.
class PartHandler : public WindowHandler {
public:
    struct Pointer {
        enum Type { press, release, motion } type;
        int button;  // 1 left, 2 middle, 3 right, 4 and 5 the wheel; 0 for motion
        int x, y;    // window coordinates
        int rootX, rootY;
        unsigned keys;  // KeyState after the event
    };
    virtual void pointer(const Pointer&) {}
    virtual void key(unsigned keysym) { (void)keysym; }
    // The window manager's close (WM_DELETE_WINDOW).
    virtual void closeRequested() {}
    virtual void mapped() {}
    virtual ~PartHandler() = default;
};

// The window's surface as the editor's drawing code sees it.
class Canvas final : public WindowCanvas {
public:
    explicit Canvas(Window& owner) : owner(owner) {}
    bool alive() const override;
    Surface* beginDraw() override;
    void endDraw(Surface* surface) override;
    void invalidate(const Rect& r) override;

private:
    Window& owner;
};

struct Timer {
    int id;
    int periodMs;
    std::chrono::steady_clock::time_point due;
};

enum class Kind {
    child,   // a child of a window the host named, or of one of ours
    frame,   // a top-level window; its client and its scroll bar are children
    popup,   // override-redirect: dropped lists and menus
    dialog,  // the message box
};

struct Window {
    explicit Window(WindowHandle handle) : handle(handle), canvas(*this) {}

    WindowHandle handle;
    Kind kind = Kind::child;
    xcb_window_t id = 0;
    WindowHandle parent = 0;  // ours; 0 for a child of the host's window
    WindowHandler* handler = nullptr;
    PartHandler* part = nullptr;  // the handler, when the backend draws the window
    Surface surface;              // what the window shows, client size
    Surface shown;                // what was last put on the server
    Rect invalid;
    bool alive = true;
    std::vector<Timer> timers;
    Canvas canvas;
    // A frame's parts; a part's frame.
    WindowHandle client = 0;
    WindowHandle scrollBar = 0;
    WindowHandle frame = 0;
    // The host's top-level window that owns a frame (it goes with it).
    xcb_window_t ownerTop = 0;
    // The part handler, owned by the window.
    std::shared_ptr<PartHandler> ownedPart;
    // The window kind a child window or a frame was made of.
    std::string kindName;
};

// The user interface lock, with the depth this thread holds it at, so that
// a wait can let go of it completely and take it back as deep as before.
class UiLock {
public:
    void lock();
    // False when the display is going away while waiting (event thread only).
    bool lockUnlessStopping(const std::atomic<bool>& stopping);
    void unlock();
    int releaseAll();
    void reacquire(int depth);
    bool heldHere() const;
    // While the display closes, the closing thread lets go of the lock for
    // the event thread alone to finish its turn: no other thread may take
    // it in between (it could hold a lock the closing thread holds too).
    void reserveFor(std::thread::id other);
    void endReservation();

private:
    bool mayTake() const;

    std::mutex mutex;
    std::atomic<std::thread::id> reserver{};
    std::atomic<std::thread::id> reservedFor{};
};

UiLock& uiLock();

struct UiGuard {
    UiGuard() { uiLock().lock(); }
    ~UiGuard() { uiLock().unlock(); }
    UiGuard(const UiGuard&) = delete;
    UiGuard& operator=(const UiGuard&) = delete;
};

class Display {
public:
    // How long after a host's last effEditIdle the event thread takes over.
    static constexpr int kHostIdleLapseMs = 250;

    static Display& instance();

    // Opens the connection and starts the event thread when they are not
    // there; false when there is no usable display or it does not answer
    // in time (X11Link.h). Under the lock.
    bool ensureOpen();
    // The same without the lock, for a caller that holds no lock: the wait
    // for the server holds up nobody.
    bool prepare();
    // Closes the connection when no window needs it (or, with force, after
    // destroying every window). Not on the event thread: asked for there,
    // it happens at the next host call. Under the lock.
    void closeIfUnused(bool force = false);
    bool open() const { return connection != nullptr && !broken; }
    // Called as a host's call leaves the lock: pending closes, and a wake-up
    // for the event thread (the call may have read events off the socket).
    void hostCallEnds();

    Window* find(WindowHandle handle);
    Window* findById(xcb_window_t id);
    // The window that takes a client's calls: a frame's client, or itself.
    Window* client(WindowHandle handle);
    Window* create(Kind kind, xcb_window_t parentId, WindowHandle parent, int x, int y, int width, int height,
                   WindowHandler* handler, bool mapNow = true);
    void destroy(WindowHandle handle);
    int windowCount() const { return int(windows.size()); }

    void invalidate(Window& w, const Rect& r);
    // Puts r of the window's surface on the server.
    void put(Window& w, const Rect& r);
    // Puts whatever changed on the surface since the last put.
    void putChanges(Window& w);
    void flush();
    // Wakes the event thread (after calls from other threads).
    void wake();

    // Root coordinates of a window's origin.
    bool origin(const Window& w, int& x, int& y);
    xcb_window_t topLevelAncestor(xcb_window_t id);
    void setTitle(xcb_window_t id, const char* title, const char* instanceAndClass, int classLength);
    void setProtocols(xcb_window_t id);
    // With `placed`, the window manager is asked to keep the window at (x, y).
    void setFixedSize(xcb_window_t id, int width, int height, bool placed = false, int x = 0, int y = 0);
    // A window's place on the screen and its size; false when the server cannot say.
    bool rootGeometry(xcb_window_t id, Rect& r);
    // A popup takes the pointer and the keyboard while it is open, as the
    // system's lists and menus do.
    bool grabPointer(xcb_window_t id);
    void ungrabPointer();
    unsigned keysymOf(xcb_keycode_t code) const;

    // Runs the event thread's work until done() answers true (the message
    // box); on another thread, waits while the event thread does it.
    template <class Done>
    void waitUntil(Done done);
    bool onEventThread() const { return std::this_thread::get_id() == threadId; }
    // The event thread, or a thread inside a turn of its own (a host's idle).
    bool takesTurnsHere() const;

    // The host's effEditIdle: from now on the host's thread takes the
    // turns for a while; takes one now. Under the lock.
    void hostIdle();
    // Calls into the host asked for under the lock, made once it is free.
    HostCalls hostCalls;

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    Atoms atoms{};
    // Input goes only to this window and its parts while a modal box is up.
    xcb_window_t modalWindow = 0;
    // X errors seen on the connection (dropped; counted for tests).
    std::atomic<long> errors{0};

private:
    Display() = default;
    ~Display();
    // What one event thread watches: told to end, and whether it is inside
    // a call into the host (then it cannot be waited for: the host may be
    // waiting for the thread that ends it).
    struct Runner {
        std::atomic<bool> retired{false};
        std::atomic<bool> callingHost{false};
    };

    bool adopt(Link& link);
    void shutDown();
    void run(std::shared_ptr<Runner> me);
    // Milliseconds left before the event thread takes over from an idling host; 0 when it has.
    int msWhileHostIdles() const;
    // One turn of the event thread: events, timers, paints. Under the lock.
    void turn();
    int msUntilNextTimer();
    void handle(xcb_generic_event_t* event);
    void destroyedByServer(xcb_window_t id);
    void paintInvalid();
    void fireTimers();
    bool waitForEvents(int timeoutMs, bool withConnection = true);

    std::map<WindowHandle, std::unique_ptr<Window>> windows;
    std::unordered_map<xcb_window_t, WindowHandle> byId;
    WindowHandle nextHandle = 1;
    xcb_gcontext_t gc = 0;
    std::size_t maxRequestBytes = 0;
    std::vector<std::uint32_t> scratch;
    std::vector<xcb_keysym_t> keysyms;
    int keysymsPerCode = 0;
    int minKeycode = 0;
    std::thread thread;
    std::thread::id threadId;
    std::shared_ptr<Runner> runner;
    // steady_clock nanoseconds of the host's last effEditIdle; 0: none yet.
    std::atomic<std::int64_t> hostIdleAt{0};
    std::atomic<bool> stopping{false};
    bool closeWanted = false;
    std::atomic<bool> broken{false};
    bool endingHostCall = false;
    std::atomic<int> nextTimeoutMs{125};
    // The event thread waits inside a modal box, without the lock.
    std::atomic<int> modalWaits{0};
    int wakePipe[2] = {-1, -1};
};

template <class Done>
void Display::waitUntil(Done done) {
    while (!done() && open() && !stopping.load()) {
        if (takesTurnsHere()) {
            const int timeout = std::max(1, std::min(msUntilNextTimer(), 100));
            modalWaits.fetch_add(1);
            const int depth = uiLock().releaseAll();
            waitForEvents(timeout);
            uiLock().reacquire(depth);
            modalWaits.fetch_sub(1);
            if (!open() || stopping.load())
                return;
            turn();
        } else {
            const int depth = uiLock().releaseAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            uiLock().reacquire(depth);
        }
    }
}

}  // namespace x11
