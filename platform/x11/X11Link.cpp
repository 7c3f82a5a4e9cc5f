/*
 * Makes a connection on a helper thread, so that a caller waits for a silent server only until a
 * deadline. connectToDisplay joins the current Attempt or starts one; the attempt's thread runs
 * makeLink, stores the resulting Link under the attempt's mutex and signals the waiters. A second
 * mutex guards which attempt is current and is released during the wait, so other callers can join
 * meanwhile. Whatever makeLink gives up on is disconnected by the Link's destructor.
 */
#include "platform/x11/X11Link.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/x11/LibraryPin.h"

namespace x11 {

namespace {

// The surfaces are 0x00RRGGBB words: a 24-bit true colour screen with
// 32-bit pixels, least significant byte first, takes them as they are.
bool takesOurPixels(const xcb_setup_t* setup, xcb_screen_t* s) {
    if (s == nullptr || s->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool pixels32 = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel == 32)
            pixels32 = true;
    bool trueColour = false;
    // Visuals are listed under each depth, so the root's own is searched for by its id; another
    // visual with the right masks does not count.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s); d.rem > 0; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == s->root_visual && v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                v.data->blue_mask == 0xff)
                trueColour = true;
    return pixels32 && trueColour;
}

// Blocks for as long as the server takes to answer.
std::unique_ptr<Link> makeLink() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // The link takes the connection before the error test: xcb_connect returns an object even when
    // it fails, and that too has to go through xcb_disconnect, which ~Link does on both early
    // returns.
    auto link = std::make_unique<Link>();
    link->connection = c;
    if (xcb_connection_has_error(c))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // For DISPLAY ":0.1" screenNumber is 1 and the iterator steps once. If the server has fewer
    // screens, rem reaches 0, the screen stays null and takesOurPixels refuses it.
    for (int k = 0; k < screenNumber && it.rem > 0; ++k)
        xcb_screen_next(&it);
    link->screen = it.rem > 0 ? it.data : nullptr;
    if (!takesOurPixels(setup, link->screen))
        return nullptr;

    // The order must be that of the fields of Atoms, because the replies are stored by index. The
    // assertion below catches a differing count, not a swapped pair.
    static const char* const names[] = {"WM_PROTOCOLS",
                                        "WM_DELETE_WINDOW",
                                        "WM_NAME",
                                        "WM_CLASS",
                                        "WM_TRANSIENT_FOR",
                                        "WM_NORMAL_HINTS",
                                        "UTF8_STRING",
                                        "_NET_WM_NAME",
                                        "_NET_WM_WINDOW_TYPE",
                                        "_NET_WM_WINDOW_TYPE_DIALOG",
                                        "_NET_WM_STATE",
                                        "_NET_WM_STATE_MODAL",
                                        "_NET_ACTIVE_WINDOW",
                                        "WM_STATE"};
    constexpr int count = sizeof names / sizeof names[0];
    static_assert(sizeof(Atoms) == count * sizeof(xcb_atom_t));
    xcb_intern_atom_cookie_t cookies[count];
    // All requests go out before the first reply is read, so the names share a round trip instead
    // of costing one each.
    for (int k = 0; k < count; ++k)
        cookies[k] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[k])), names[k]);
    xcb_atom_t* atomList = reinterpret_cast<xcb_atom_t*>(&link->atoms);
    for (int k = 0; k < count; ++k) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[k], nullptr);
        // A failed request leaves this one atom as none and does not fail the link.
        atomList[k] = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    // The server counts request length in units of four bytes: 65535 units are 262140 bytes.
    link->maxRequestBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4;

    link->minKeycode = setup->min_keycode;
    // Both end codes are included, hence the + 1: codes 8 to 255 make 248. Without a reply the
    // link is still returned, with an empty keysym table.
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (map != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        link->keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        link->keysymsPerCode = map->keysyms_per_keycode;
        std::free(map);
    }
    return link;
}

struct Attempt {
    std::chrono::steady_clock::time_point deadline;
    std::thread thread;
    // Under the mutex: the attempt's result, handed to the first waiter.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<Link> link;
};

// The attempt waiters join while it is within its time. An attempt's
// thread touches only its own attempt (it holds a share of it), never this,
// so this may go with the library's other static objects.
struct Attempts {
    std::mutex mutex;
    std::shared_ptr<Attempt> current;
};

Attempts& attempts() {
    static Attempts all;
    return all;
}

}  // namespace

Link::~Link() {
    if (connection != nullptr)
        xcb_disconnect(connection);
}

std::unique_ptr<Link> connectToDisplay() {
    Attempts& all = attempts();
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard<std::mutex> guard(all.mutex);
        const auto now = std::chrono::steady_clock::now();
        // A caller that joins gets only the time left: 2000 ms into an attempt, at most 1000 ms
        // more.
        if (all.current != nullptr && now < all.current->deadline) {
            attempt = all.current;
        } else {
            attempt = std::make_shared<Attempt>();
            attempt->deadline = now + std::chrono::milliseconds(kConnectWaitMs);
            attempt->thread = std::thread([attempt] {
                std::unique_ptr<Link> link = makeLink();
                std::lock_guard<std::mutex> done(attempt->mutex);
                attempt->link = std::move(link);
                attempt->done = true;
                attempt->finished.notify_all();
            });
            all.current = attempt;
        }
    }
    bool answered = false;
    std::unique_ptr<Link> link;
    {
        std::unique_lock<std::mutex> wait(attempt->mutex);
        answered = attempt->finished.wait_until(wait, attempt->deadline, [&] { return attempt->done; });
        link = std::move(attempt->link);
    }
    std::lock_guard<std::mutex> guard(all.mutex);
    // Only the first waiter to get here finds the thread joinable. Joining under this mutex cannot
    // deadlock, since the thread never takes it.
    if (attempt->thread.joinable()) {
        if (answered) {
            attempt->thread.join();  // past its last use of the attempt
        } else {
            // The server does not answer: the thread finishes on its own
            // when it does, or when it goes away; its code stays loaded.
            keepLibraryLoaded();
            attempt->thread.detach();
        }
    }
    // After the deadline another caller may have put a newer attempt here, which must stay.
    if (all.current == attempt)
        all.current.reset();
    return link;
}

}  // namespace x11
