/*
 * Runs the plug-in's windows on one shared xcb connection, under one process-wide user interface
 * lock that a thread may take repeatedly. An event thread, or the host's idle call in its place,
 * takes turns: a turn reads events, hands them to the window's part or handler, fires timers,
 * paints what is invalid and flushes. Drawing goes into a window's surface and is copied to the
 * server, with a second surface keeping what was last sent. Windows, maps and connection are
 * shared state guarded by the lock, while a few atomics and a wake pipe reach the event thread
 * without it. Closing destroys the windows first, then ends the thread, then disconnects.
 */
#include "platform/x11/X11Display.h"

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/LibraryPin.h"
#include "platform/x11/X11Link.h"

namespace x11 {

namespace {

// How many times this thread holds the lock; 0 means it does not hold it. Being thread-local, it
// is read and changed without the mutex.
thread_local int lockDepth = 0;
// Turns this thread is inside (a host's idle call takes them on its thread).
thread_local int turnDepth = 0;

// A plain count instead of a time point, so that hostIdle can keep it in an atomic that the event
// thread reads without the lock.
std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Handles carry a tag above 32 bits, so that no X window id (29 bits) is
// ever taken for one of ours.
constexpr WindowHandle kHandleTag = WindowHandle(1) << 40;

// Structure notify brings the map and destroy events that handle acts on; the rest are repaints,
// buttons, motion and keys.
constexpr std::uint32_t kInputEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                       XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS;

// The smallest rectangle around both. An empty one must not take part: an empty {0,0,0,0} with
// {50,60,70,80} would otherwise give {0,0,70,80} and repaint far too much.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that do not overlap come out with right below left, or bottom below top; these are
// turned into a plain empty Rect, so that no negative size gets any further.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.empty() ? Rect{} : r;
}

// X reports the buttons as they were just before the event, so handle adds or takes away the
// event's own button afterwards.
unsigned keyState(std::uint16_t state) {
    unsigned keys = 0;
    if (state & XCB_KEY_BUT_MASK_BUTTON_1)
        keys |= keyLeftButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_2)
        keys |= keyMiddleButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_3)
        keys |= keyRightButton;
    if (state & XCB_KEY_BUT_MASK_SHIFT)
        keys |= keyShift;
    if (state & XCB_KEY_BUT_MASK_CONTROL)
        keys |= keyControl;
    return keys;
}

// Wheel steps arrive as buttons 4 and 5 and give 0 here: they leave the key state as it is.
unsigned buttonKey(int button) {
    switch (button) {
    case 1:
        return keyLeftButton;
    case 2:
        return keyMiddleButton;
    case 3:
        return keyRightButton;
    default:
        return 0;
    }
}

constexpr unsigned kKeysymMenu = 0xff67;
constexpr unsigned kKeysymPageUp = 0xff55;
constexpr unsigned kKeysymPageDown = 0xff56;
constexpr unsigned kKeysymF10 = 0xffc7;

}  // namespace

// ---- the lock ----------------------------------------------------------------

UiLock& uiLock() {
    // Made on first use, so that it exists whichever thread or static object asks first.
    static UiLock lock;
    return lock;
}

// With no reservation (the default thread id) any thread passes. With one, the thread it is for
// passes, and so does the one that made it, which has to get its lock back before it ends the
// reservation.
bool UiLock::mayTake() const {
    const std::thread::id only = reservedFor.load();
    const std::thread::id me = std::this_thread::get_id();
    return only == std::thread::id() || only == me || reserver.load() == me;
}

// The depth is this thread's own count: the mutex is taken once, by the
// outermost lock, and given back by the outermost unlock.
void UiLock::lock() {
    if (lockDepth > 0) {
        ++lockDepth;
        return;
    }
    // Having the mutex is not enough while it is reserved: a thread that may not keep it gives it
    // back and sleeps, so that the thread it is reserved for gets a chance at it.
    for (;;) {
        mutex.lock();
        if (mayTake())
            break;
        mutex.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lockDepth = 1;
}

// For a thread that does not hold the lock yet: the depth is set to 1 without a look at its old
// value. The mutex is tried before the flag is read, so true can come back even though stopping is
// set, and run checks again once it has the lock.
bool UiLock::lockUnlessStopping(const std::atomic<bool>& stopping) {
    // Polled, so that the thread sees the display closing while a host
    // call holds the lock.
    for (;;) {
        if (mutex.try_lock()) {
            if (mayTake())
                break;
            mutex.unlock();
        }
        if (stopping.load())
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    lockDepth = 1;
    return true;
}

// Called with the lock held, before letting go of it: from the moment the mutex is free, other
// threads are already turned away.
void UiLock::reserveFor(std::thread::id other) {
    reserver.store(std::this_thread::get_id());
    reservedFor.store(other);
}

// Called once the lock is held again; until then the reservation still keeps other threads out.
void UiLock::endReservation() {
    reservedFor.store(std::thread::id());
    reserver.store(std::thread::id());
}

void UiLock::unlock() {
    // The outermost unlock closes the host's call. This runs while the mutex is still held and the
    // depth is still 1, so hostCallEnds may touch the windows, and locks taken inside it just
    // nest.
    if (lockDepth == 1)
        Display::instance().hostCallEnds();
    if (--lockDepth == 0)
        mutex.unlock();
}

// Lets go of the mutex however deep this thread's locks are nested, and without hostCallEnds. With
// a depth of 3 the mutex is unlocked once and 3 is returned; reacquire(3) takes it once and puts
// the count back, so the three unlocks still to come match.
int UiLock::releaseAll() {
    const int depth = lockDepth;
    lockDepth = 0;
    if (depth > 0)
        mutex.unlock();
    return depth;
}

// A depth of 0 means that releaseAll found nothing held, so nothing is taken here either.
void UiLock::reacquire(int depth) {
    if (depth == 0)
        return;
    lock();
    lockDepth = depth;
}

bool UiLock::heldHere() const { return lockDepth > 0; }

// ---- the canvas --------------------------------------------------------------

bool Canvas::alive() const { return owner.alive; }

// Null when the window is gone or has no surface, so callers must check. The clip is cleared
// because an earlier drawing may have left one behind.
Surface* Canvas::beginDraw() {
    if (!owner.alive || !owner.surface.valid())
        return nullptr;
    owner.surface.clearClip();
    return &owner.surface;
}

// Sends drawing done outside a paint at once. Only what differs from the last picture sent goes
// out, so the caller need not say where it drew. The guard nests if the caller holds the lock
// already.
void Canvas::endDraw(Surface*) {
    if (!owner.alive)
        return;
    UiGuard guard;
    Display& display = Display::instance();
    display.putChanges(owner);
    display.flush();
}

void Canvas::invalidate(const Rect& r) {
    if (owner.alive)
        Display::instance().invalidate(owner, r);
}

// ---- the connection ----------------------------------------------------------

Display& Display::instance() {
    static Display display;
    return display;
}

Display::~Display() {
    // The library is being unloaded (or the process ends) with windows
    // open: stop the event thread before its code goes.
    if (connection != nullptr && !onEventThread()) {
        // The event thread is left out above, since a thread cannot join itself. The guard is
        // needed because shutDown destroys windows and may have to release and retake the lock.
        UiGuard guard;
        shutDown();
    }
}

bool Display::ensureOpen() {
    // A broken connection is not replaced here: it stays and this returns false until shutDown has
    // cleared it away.
    if (connection != nullptr)
        return !broken;
    if (stopping.load())
        return false;
    // Bounded, but with whatever locks the caller holds: hosts' editor
    // opens connect beforehand, in prepareWindows, holding none.
    std::unique_ptr<Link> link = connectToDisplay();
    return link != nullptr && adopt(*link);
}

// Connecting can take long, so it is done between two holds of the lock, with other threads free
// to work. That is why the connection has to be looked at again afterwards.
bool Display::prepare() {
    {
        UiGuard guard;
        if (connection != nullptr)
            return !broken;
    }
    std::unique_ptr<Link> link = connectToDisplay();
    if (link == nullptr)
        return false;
    UiGuard guard;
    if (connection != nullptr)
        return !broken;  // another thread connected meanwhile; this link goes
    return !stopping.load() && adopt(*link);
}

// Takes over what the link holds and starts the event thread. The pipe comes first: if it cannot
// be made, the link still has its connection and the display is unchanged.
bool Display::adopt(Link& link) {
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    connection = link.connection;
    // The connection now belongs to the display, which disconnects it in shutDown; the link must
    // not hold it as well.
    link.connection = nullptr;
    screen = link.screen;
    atoms = link.atoms;
    maxRequestBytes = link.maxRequestBytes;
    keysyms = std::move(link.keysyms);
    keysymsPerCode = link.keysymsPerCode;
    minKeycode = link.minKeycode;
    broken = false;

    gc = xcb_generate_id(connection);
    // Without this the server would report exposures for copies made with this context, events
    // that handle has no use for.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, screen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    stopping.store(false);
    closeWanted = false;
    // The thread gets its own share of the runner, since it may outlive this display's use of it
    // when shutDown has to detach it. The flags it reads are set before it starts.
    runner = std::make_shared<Runner>();
    thread = std::thread([this, me = runner] { run(me); });
    threadId = thread.get_id();
    // Named, so that it reads as the plug-in's in a host's debugger.
    pthread_setname_np(thread.native_handle(), "hushwarden-x11");
    return true;
}

// Without force, the connection closes only when no window is left. From inside a turn, closing
// would pull the connection from under the loop that is reading it, so it is put off there too.
void Display::closeIfUnused(bool force) {
    if (connection == nullptr)
        return;
    // While a modal box waits on the event thread, the close needs to let
    // go of the lock for it (see shutDown): it happens as the host's call
    // ends, past the process lock a caller here may hold.
    if (takesTurnsHere() || modalWaits.load() > 0) {
        closeWanted = true;
        return;
    }
    if (force || windows.empty())
        shutDown();
}

// True while this thread is somewhere below a turn, on the event thread or in a host's idle call.
bool Display::takesTurnsHere() const { return onEventThread() || turnDepth > 0; }

void Display::hostIdle() {
    // Noted first, so that the event thread sees it and leaves this and the following turns to the
    // host.
    hostIdleAt.store(steadyNanoseconds());
    if (connection != nullptr && !broken && !stopping.load())
        turn();
}

// Milliseconds until the host counts as no longer idling the editor; 0 if it never did or has
// stopped. The division cuts off, so 1 is added to avoid waking early: 2.5 ms left gives 3.
int Display::msWhileHostIdles() const {
    const std::int64_t last = hostIdleAt.load();
    if (last == 0)
        return 0;
    const std::int64_t left = last + std::int64_t(kHostIdleLapseMs) * 1000000 - steadyNanoseconds();
    return left > 0 ? int(left / 1000000) + 1 : 0;
}

// Carries out a close that was put off, or else wakes the event thread to paint and to work out
// its wait anew, as the call may have changed windows or timers. Inside a turn neither is needed,
// and endingHostCall stops it from entering itself.
void Display::hostCallEnds() {
    if (connection == nullptr || takesTurnsHere() || endingHostCall)
        return;
    endingHostCall = true;
    if (closeWanted && windows.empty())
        shutDown();
    else
        wake();
    endingHostCall = false;
}

// Needs the lock held. Windows go first, while the connection can still take their destroy
// requests and their handlers can still be told.
void Display::shutDown() {
    while (!windows.empty())
        destroy(windows.begin()->first);
    stopping.store(true);
    wake();
    // The event thread sees that without the lock, unless it waits inside a
    // modal box: then it needs the lock once more to return from the box,
    // and nobody else gets it meanwhile (this thread may hold other locks).
    if (runner != nullptr && runner->callingHost.load()) {
        // Inside a call into the host, which may be waiting for this very
        // thread (a host lock held around its call into us): the event
        // thread ends by itself once the host lets it go, with the library
        // kept loaded for it.
        runner->retired.store(true);
        // Must come before the detach: from then on nothing waits for the thread, and its code has
        // to stay in memory until it returns.
        keepLibraryLoaded();
        if (thread.joinable())
            thread.detach();
    } else if (modalWaits.load() == 0) {
        if (thread.joinable())
            thread.join();
    } else {
        // The order matters: reserve, let go, join, take back, end. Letting go first would let a
        // third thread in among half-closed state; joining with the lock held would wait forever
        // for a thread that itself waits for the lock.
        uiLock().reserveFor(threadId);
        const int depth = uiLock().releaseAll();
        if (thread.joinable())
            thread.join();
        uiLock().reacquire(depth);
        uiLock().endReservation();
    }
    windows.clear();
    byId.clear();
    // By now the event thread has ended, or is inside a host call and leaves without using the
    // connection again.
    xcb_free_gc(connection, gc);
    xcb_flush(connection);
    xcb_disconnect(connection);
    connection = nullptr;
    screen = nullptr;
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    threadId = {};
    runner.reset();
    closeWanted = false;
    broken = false;
    // Allows the display to be opened again. A detached thread coming back after this would see no
    // stop here, which is why it also looks at the retired flag of its own runner.
    stopping.store(false);
}

// Needs no lock held by the thread it wakes. A write that fails because the pipe is full does no
// harm: the bytes waiting in it wake the thread just as well.
void Display::wake() {
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
    }
}

void Display::flush() {
    if (connection != nullptr)
        xcb_flush(connection);
}

// ---- windows -----------------------------------------------------------------

Window* Display::find(WindowHandle handle) {
    // While destroy is at work the entry is still in the map but no longer alive; it counts as not
    // found, so handlers called meanwhile cannot reach it.
    auto it = windows.find(handle);
    return it != windows.end() && it->second->alive ? it->second.get() : nullptr;
}

Window* Display::findById(xcb_window_t id) {
    auto it = byId.find(id);
    return it != byId.end() ? find(it->second) : nullptr;
}

Window* Display::client(WindowHandle handle) {
    // For a frame this gives the window inside it, or null if that is gone; other windows stand
    // for themselves.
    Window* w = find(handle);
    if (w != nullptr && w->kind == Kind::frame)
        return find(w->client);
    return w;
}

Window* Display::create(Kind kind, xcb_window_t parentId, WindowHandle parent, int x, int y, int width, int height,
                        WindowHandler* handler, bool mapNow) {
    // X carries sizes in 16 bits and coordinates as signed 16-bit numbers, hence the upper limit
    // of 32767.
    if (!open() || width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    auto w = std::make_unique<Window>(kHandleTag | nextHandle++);
    if (!w->surface.create(width, height) || !w->shown.create(width, height))
        return nullptr;
    w->kind = kind;
    w->parent = parent;
    w->handler = handler;
    w->id = xcb_generate_id(connection);
    // A frame hears the keys typed while it has the focus, for its client.
    const std::uint32_t events = kind == Kind::frame
                                     ? std::uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS)
                                     : kInputEvents;
    // back pixel, border pixel, override-redirect, event mask, colour map:
    // our own depth and visual, whatever the parent's are.
    const std::uint32_t values[] = {0, 0, kind == Kind::popup ? 1u : 0u, events, screen->default_colormap};
    // Checked, so this waits for the server's answer: the parent may belong to the host and be
    // gone already. Nothing has been entered in the maps yet, so a failure leaves no trace.
    const xcb_void_cookie_t cookie = xcb_create_window_checked(
        connection, screen->root_depth, w->id, parentId, std::int16_t(x), std::int16_t(y), std::uint16_t(width),
        std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
        values);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return nullptr;
    }
    // The whole window starts out invalid, so the next turn paints it without waiting for an
    // expose.
    w->invalid = w->surface.bounds();
    if (mapNow)
        xcb_map_window(connection, w->id);
    Window* made = w.get();
    byId[made->id] = made->handle;
    windows[made->handle] = std::move(w);
    return made;
}

// Marked dead before anything else, so a handler that destroys the same window again from within
// gets no further than the check above.
void Display::destroy(WindowHandle handle) {
    auto it = windows.find(handle);
    if (it == windows.end() || !it->second->alive)
        return;
    Window* w = it->second.get();
    w->alive = false;
    w->timers.clear();
    // The window hears it first, then its children (a frame's parts and
    // the popups of a list or a menu are its children), as on Windows.
    if (WindowHandler* handler = w->handler) {
        // Taken out before the call, so that nothing calls the handler again once it has heard of
        // the end.
        w->handler = nullptr;
        handler->destroyed();
    }
    // Collected first, because each destroy erases from the map being walked. A child already
    // destroyed by an earlier one is simply not found.
    std::vector<WindowHandle> children;
    for (auto& [h, other] : windows)
        if (other->parent == handle && other->alive)
            children.push_back(h);
    for (WindowHandle child : children)
        destroy(child);
    if (modalWindow == w->id)
        modalWindow = 0;
    if (connection != nullptr) {
        xcb_destroy_window(connection, w->id);
        byId.erase(w->id);
    }
    // Erased by handle, not through the iterator found at the start. From here on w is gone.
    windows.erase(handle);
}

void Display::destroyedByServer(xcb_window_t id) {
    // The server's window no longer exists, so the destroy request sent for it comes back as an
    // error, which handle merely counts.
    if (Window* w = findById(id)) {
        destroy(w->handle);
        return;
    }
    // A host's top-level window that owned one of our frames.
    std::vector<WindowHandle> owned;
    for (auto& [h, w] : windows)
        if (w->alive && w->kind == Kind::frame && w->ownerTop == id)
            owned.push_back(h);
    for (WindowHandle h : owned)
        destroy(h);
}

void Display::invalidate(Window& w, const Rect& r) {
    // An empty rectangle asks for the whole window. One that lies wholly outside the surface adds
    // nothing.
    const Rect area = r.empty() ? w.surface.bounds() : intersect(r, w.surface.bounds());
    w.invalid = unite(w.invalid, area);
    if (!onEventThread())
        wake();
}

// Sends part of the surface and records it in shown, which must match what the server was sent or
// putChanges would miss differences.
void Display::put(Window& w, const Rect& area) {
    const Rect r = intersect(area, w.surface.bounds());
    if (r.empty() || connection == nullptr)
        return;
    const int width = r.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // An image larger than one request is sent in strips, with 64 bytes kept back for the
    // request's own fields. With a limit of 262140 bytes and 1000 pixels a row, (262140 - 64) /
    // 4000 gives 65 rows a strip. At least one row is sent each time, so the loop moves on.
    const int rowsPerRequest = std::max(1, int((maxRequestBytes - 64) / rowBytes));
    for (int top = r.top; top < r.bottom; top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, r.bottom - top);
        scratch.resize(std::size_t(width) * rows);
        // The request wants its rows packed one after another, while the surface's rows are as
        // wide as the whole window; so they are gathered in scratch first.
        for (int y = 0; y < rows; ++y) {
            const std::uint32_t* src = w.surface.row(top + y) + r.left;
            std::memcpy(scratch.data() + std::size_t(y) * width, src, rowBytes);
            std::memcpy(w.shown.row(top + y) + r.left, src, rowBytes);
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, w.id, gc, std::uint16_t(width), std::uint16_t(rows),
                      std::int16_t(r.left), std::int16_t(top), 0, 24, std::uint32_t(rowBytes * rows),
                      reinterpret_cast<const std::uint8_t*>(scratch.data()));
    }
}

// Finds one rectangle around all pixels that differ from what was sent. If row 10 differs in
// columns 5 to 8 and row 20 in column 40, the result is {5, 10, 41, 21}, unchanged pixels between
// them included. Without a difference it stays empty and put sends nothing.
void Display::putChanges(Window& w) {
    const int width = w.surface.width();
    Rect changed;
    for (int y = 0; y < w.surface.height(); ++y) {
        const std::uint32_t* now = w.surface.row(y);
        const std::uint32_t* before = w.shown.row(y);
        if (std::memcmp(now, before, std::size_t(width) * 4) == 0)
            continue;
        // These two searches need no bounds: the comparison above has shown that the row holds at
        // least one differing pixel.
        int left = 0;
        while (now[left] == before[left])
            ++left;
        int right = width;
        while (now[right - 1] == before[right - 1])
            --right;
        changed = unite(changed, Rect{left, y, right, y + 1});
    }
    put(w, changed);
}

// Where the window's top left corner is on the root window. Waits for the server; on failure x and
// y are left as they were.
bool Display::origin(const Window& w, int& x, int& y) {
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, w.id, screen->root, 0, 0), nullptr);
    if (reply == nullptr)
        return false;
    x = reply->dst_x;
    y = reply->dst_y;
    std::free(reply);
    return true;
}

// The outer rectangle, border included, in root coordinates. The translated point lies inside the
// border: 400 x 300 with a border of 2 and its inside at (102, 52) gives 404 x 304 at (100, 50). r
// is set only when both answers came.
bool Display::rootGeometry(xcb_window_t id, Rect& r) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr);
    const bool known = g != nullptr && t != nullptr;
    if (known)
        r = rectAt(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width + 2 * g->border_width,
                   g->height + 2 * g->border_width);
    std::free(g);
    std::free(t);
    return known;
}

// Climbs until the parent is the root. Each step waits for the server, and the climb ends after 64
// levels; 0 means that no answer came or the limit was reached.
xcb_window_t Display::topLevelAncestor(xcb_window_t id) {
    for (int depth = 0; depth < 64 && id != 0; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
        if (tree == nullptr)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == 0)
            return id;
        id = parent;
    }
    return 0;
}

// The class property holds two strings, each with its ending zero, so its length is passed in:
// strlen would stop after the first.
void Display::setTitle(xcb_window_t id, const char* title, const char* instanceAndClass, int classLength) {
    const auto length = std::uint32_t(std::strlen(title));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length, title);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.netWmName, atoms.utf8String, 8, length, title);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(classLength), instanceAndClass);
}

// With this set, the window manager's close button sends a client message, which handle turns into
// closeRequested or a destroy, instead of cutting the connection.
void Display::setProtocols(xcb_window_t id) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.wmProtocols, XCB_ATOM_ATOM, 32, 1,
                        &atoms.wmDeleteWindow);
}

void Display::setFixedSize(xcb_window_t id, int width, int height, bool placed, int x, int y) {
    // WM_SIZE_HINTS: flags (program size, minimum, maximum, and the
    // program's position when placed), then the fields.
    std::uint32_t hints[18] = {};
    // Size, minimum and maximum are all given the same values below, which is what keeps the user
    // from resizing. The flags come to 56, or 60 when placed; without the position flag, x and y
    // are written but not meant to count.
    hints[0] = (1u << 3) | (1u << 4) | (1u << 5) | (placed ? 1u << 2 : 0u);
    hints[1] = std::uint32_t(x);
    hints[2] = std::uint32_t(y);
    hints[3] = hints[5] = hints[7] = std::uint32_t(width);
    hints[4] = hints[6] = hints[8] = std::uint32_t(height);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

// Sends all pointer events to this window, wherever the pointer is. The keyboard is asked for as
// well, but the result tells of the pointer alone: another client may hold it already.
bool Display::grabPointer(xcb_window_t id) {
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, id,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool grabbed = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    std::free(xcb_grab_keyboard_reply(
        connection, xcb_grab_keyboard(connection, 0, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return grabbed;
}

void Display::ungrabPointer() {
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
}

unsigned Display::keysymOf(xcb_keycode_t code) const {
    // Takes the first keysym of the key, the one without modifiers. With 8 as the lowest code and
    // 7 keysyms per code, code 10 reads entry 14. A code below the lowest wraps round to a huge
    // index, so it is checked separately before the table is read.
    const std::size_t k = std::size_t(code - minKeycode) * std::size_t(keysymsPerCode);
    return code >= minKeycode && k < keysyms.size() ? keysyms[k] : 0;
}

// ---- the event thread ----------------------------------------------------------

bool Display::waitForEvents(int timeoutMs, bool withConnection) {
    // poll skips an entry whose descriptor is -1, so the connection can be left out without a
    // second form of the call.
    const int fd = broken || !withConnection ? -1 : xcb_get_file_descriptor(connection);
    pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        char drain[64];
        // Emptied completely, so that many wakes count as one. The pipe is non-blocking, which is
        // what ends this loop.
        while (read(wakePipe[0], drain, sizeof drain) > 0) {
        }
    }
    return ready > 0;
}

// Waits without the lock, takes a turn with it, then makes the waiting host calls without it. The
// runner is held by value so that its flags outlive shutDown.
void Display::run(std::shared_ptr<Runner> me) {
    auto going = [&] { return stopping.load() || me->retired.load(); };
    while (!going()) {
        // While the host idles the editor, its idle calls take the turns
        // and read the connection: this thread only watches for them to stop.
        if (const int idling = msWhileHostIdles()) {
            waitForEvents(idling, false);
            continue;
        }
        waitForEvents(nextTimeoutMs.load());
        if (!uiLock().lockUnlessStopping(stopping))
            return;
        // The display may have begun to close between the wait and getting the lock.
        if (going()) {
            uiLock().releaseAll();
            return;
        }
        // Asked again, as the host may have started idling the editor during the wait; the turn is
        // then left to it.
        if (msWhileHostIdles() == 0)
            turn();
        uiLock().releaseAll();
        // Tells shutDown that joining this thread could wait on the host. Set only after the lock
        // is released, and cleared when the calls are done.
        me->callingHost.store(true);
        while (!going() && hostCalls.runOne()) {
        }
        me->callingHost.store(false);
    }
}

// Takes no lock itself: the caller must hold it. Handlers run from here may destroy windows, so
// window pointers are looked up anew after such calls.
void Display::turn() {
    if (connection == nullptr || broken)
        return;
    // Counted by an object, so that each early return below also takes the turn off again.
    struct Depth {
        Depth() { ++turnDepth; }
        ~Depth() { --turnDepth; }
    } depth;
    // Once the display is going away (a host thread waits for this thread
    // to end, maybe holding other locks), no handler runs any more.
    auto going = [this] { return connection == nullptr || stopping.load(); };
    // Handlers and painting can bring new events, so it goes round again, but at most four times:
    // a steady stream of motion must not keep the lock for good. Timers and painting get their
    // chance even when no event came.
    for (int round = 0; round < 4; ++round) {
        bool any = false;
        while (!going()) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (event == nullptr)
                break;
            any = true;
            handle(event);
            std::free(event);
        }
        if (going())
            return;
        fireTimers();
        paintInvalid();
        if (!any)
            break;
    }
    // Waiting for a reply makes xcb read events off the socket into its own queue. The poll on the
    // descriptor would not report those, so they are handled before the thread goes back to
    // waiting.
    while (!going()) {
        xcb_generic_event_t* event = xcb_poll_for_queued_event(connection);
        if (event == nullptr)
            break;
        handle(event);
        std::free(event);
    }
    if (going())
        return;
    paintInvalid();
    // Requests are buffered until here; without the flush the painted images could sit unsent
    // during the next wait.
    xcb_flush(connection);
    if (xcb_connection_has_error(connection)) {
        // The server went away: every window is gone with it.
        broken = true;
        while (!windows.empty())
            destroy(windows.begin()->first);
    }
    // Stored for run, which reads it without the lock before its next wait.
    nextTimeoutMs.store(msUntilNextTimer());
}

// Between 0 for a timer already due and 1000 when none is due sooner. The cast drops fractions, so
// 1 is added: due in 2.7 ms gives 3, not a wake too early.
int Display::msUntilNextTimer() {
    const auto now = std::chrono::steady_clock::now();
    long best = 1000;
    for (auto& [h, w] : windows)
        for (const Timer& t : w->timers) {
            const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count()) + 1;
            best = std::min(best, std::max(0L, ms));
        }
    return int(best);
}

void Display::fireTimers() {
    const auto now = std::chrono::steady_clock::now();
    // Ticks are collected first and delivered afterwards, since a handler may add timers or
    // destroy windows, which would upset the walk.
    std::vector<std::pair<WindowHandle, int>> due;
    for (auto& [h, w] : windows)
        for (Timer& t : w->timers)
            if (t.due <= now) {
                // The next tick counts from the last due time, so it does not drift: due at 100
                // with period 30, seen at 105, gives 130. Seen at 175, 130 is past as well, and it
                // becomes 205.
                const auto period = std::chrono::milliseconds(t.periodMs);
                t.due += period;
                if (t.due <= now)
                    t.due = now + period;  // behind by more than a period: no burst of ticks
                due.emplace_back(h, t.id);
            }
    for (auto [h, id] : due)
        if (Window* w = find(h))
            if (w->handler != nullptr)
                w->handler->timer(id);
}

void Display::paintInvalid() {
    std::vector<WindowHandle> dirty;
    for (auto& [h, w] : windows)
        if (!w->invalid.empty())
            dirty.push_back(h);
    for (WindowHandle h : dirty) {
        Window* w = find(h);
        if (w == nullptr)
            continue;
        // Cleared before painting, so that anything the handler invalidates while it paints is
        // kept for the next pass instead of being lost.
        const Rect r = w->invalid;
        w->invalid = {};
        w->surface.clearClip();
        if (w->handler != nullptr)
            w->handler->paint(w->surface, r);
        if ((w = find(h)) != nullptr) {
            w->surface.clearClip();
            put(*w, r);
        }
    }
}

void Display::handle(xcb_generic_event_t* event) {
    // The top bit marks an event sent by another client; without it, both kinds take the same
    // path.
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case 0:
        // An error of an earlier request (a window the host destroyed under
        // us, say): it concerns this connection only.
        errors.fetch_add(1);
        return;
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        if (Window* w = findById(e->window))
            invalidate(*w, rectAt(e->x, e->y, e->width, e->height));
        return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: {
        // Press, release and motion events share their layout.
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        Window* w = findById(e->event);
        if (w == nullptr)
            return;
        // While a modal window is up, pointer events reach just that window and those whose frame
        // it is; the rest are dropped.
        if (modalWindow != 0 && w->id != modalWindow) {
            Window* top = w->frame != 0 ? find(w->frame) : w;
            if (top == nullptr || top->id != modalWindow)
                return;
        }
        const int x = e->event_x;
        const int y = e->event_y;
        const int button = type == XCB_MOTION_NOTIFY ? 0 : e->detail;
        // The state is from before the event. A first left press arrives with no button set and
        // gets it added; its release arrives with it set and has it removed.
        unsigned keys = keyState(e->state);
        if (type == XCB_BUTTON_PRESS)
            keys |= buttonKey(button);
        else if (type == XCB_BUTTON_RELEASE)
            keys &= ~buttonKey(button);
        // A window with a part hands it all buttons and motion, and its handler is not asked.
        if (w->part != nullptr) {
            const auto kind = type == XCB_BUTTON_PRESS     ? PartHandler::Pointer::press
                              : type == XCB_BUTTON_RELEASE ? PartHandler::Pointer::release
                                                           : PartHandler::Pointer::motion;
            w->part->pointer({kind, button, x, y, e->root_x, e->root_y, keys});
            return;
        }
        WindowHandler* handler = w->handler;
        if (handler == nullptr)
            return;
        if (type == XCB_MOTION_NOTIFY) {
            handler->mouseMove(x, y, keys);
        } else if (button == 1) {
            if (type == XCB_BUTTON_PRESS)
                handler->mouseDown(x, y, keys);
            else
                handler->mouseUp(x, y, keys);
        } else if (button == 3 && type == XCB_BUTTON_RELEASE) {
            handler->contextMenu(e->root_x & 0xFFFF, e->root_y & 0xFFFF);
        } else if ((button == 4 || button == 5) && type == XCB_BUTTON_PRESS && w->frame != 0) {
            // The wheel over a window with a scroll bar: one line per step.
            handler->scroll(button == 4 ? scrollLineUp : scrollLineDown, 0);
        }
        return;
    }
    case XCB_KEY_PRESS: {
        auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        Window* w = findById(e->event);
        if (w != nullptr && w->kind == Kind::frame)
            w = find(w->client);
        if (w == nullptr)
            return;
        // A part gets each key. A plain handler gets the paging keys if it has a frame, or a menu
        // request with 0xFFFF for both coordinates, as there is no pointer position to give, and
        // neither while a modal window is up.
        const unsigned keysym = keysymOf(e->detail);
        if (w->part != nullptr) {
            w->part->key(keysym);
        } else if (w->handler != nullptr && w->frame != 0 && modalWindow == 0 &&
                   (keysym == kKeysymPageUp || keysym == kKeysymPageDown)) {
            // A window with a scroll bar pages with the keys, as its bar does.
            w->handler->scroll(keysym == kKeysymPageUp ? scrollPageUp : scrollPageDown, 0);
        } else if (w->handler != nullptr && modalWindow == 0 &&
                   (keysym == kKeysymMenu || (keysym == kKeysymF10 && (e->state & XCB_KEY_BUT_MASK_SHIFT)))) {
            // A context menu asked for from the keyboard.
            w->handler->contextMenu(0xFFFF, 0xFFFF);
        }
        return;
    }
    case XCB_DESTROY_NOTIFY:
        // Also arrives for windows we destroyed ourselves; their ids have left the map by then, so
        // they are not found again.
        destroyedByServer(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        return;
    case XCB_MAP_NOTIFY:
        if (Window* w = findById(reinterpret_cast<xcb_map_notify_event_t*>(event)->window))
            if (w->part != nullptr)
                w->part->mapped();
        return;
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
        // Other client messages are ignored: both the type and the first value must match what
        // setProtocols announced.
        if (e->type != atoms.wmProtocols || e->data.data32[0] != atoms.wmDeleteWindow)
            return;
        Window* w = findById(e->window);
        if (w == nullptr)
            return;
        // A part decides for itself what a close request means; a window without one is destroyed
        // at once.
        if (w->part != nullptr)
            w->part->closeRequested();
        else
            destroy(w->handle);
        return;
    }
    default:
        return;
    }
}

}  // namespace x11
