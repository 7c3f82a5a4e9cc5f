// A connection to the display named by DISPLAY, made and checked before
// the backend adopts it: the setup, the screen, the atoms and the keyboard
// map, every round trip the backend needs before its first window.
//
// Connecting waits for the server's answers, and a server can accept a
// connection and never answer (a hung or stopped X server). So the link is
// made on a thread of its own and waited for at most kConnectWaitMs; then
// the wait gives up, the caller answers that there is no display, and the
// thread is left to finish whenever the server answers or goes away (the
// library stays loaded for it). A later wait joins an attempt still within
// its time rather than starting another.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace x11 {

struct Atoms {
    xcb_atom_t wmProtocols, wmDeleteWindow, wmName, wmClass, wmTransientFor, wmNormalHints, utf8String, netWmName,
        netWmWindowType, netWmWindowTypeDialog, netWmState, netWmStateModal, netActiveWindow, wmState;
};

struct Link {
    Link() = default;
    // Disconnects a link nobody adopted.
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    xcb_connection_t* connection = nullptr;  // null once adopted
    xcb_screen_t* screen = nullptr;
    Atoms atoms{};
    std::size_t maxRequestBytes = 0;
    std::vector<xcb_keysym_t> keysyms;
    int keysymsPerCode = 0;
    int minKeycode = 0;
};

constexpr int kConnectWaitMs = 3000;

// A checked link, or null when there is no usable display or it did not
// answer within kConnectWaitMs. Any thread; takes no lock of the backend.
std::unique_ptr<Link> connectToDisplay();

}  // namespace x11
