/*
 * Runs throwaway Xvfb servers and gives tests a second X client that makes parent windows, fakes
 * input and reads back what the server holds. startServer comes first: it puts the shared server's
 * number in DISPLAY, where a Host built without a display name finds it, while PrivateServer
 * leaves DISPLAY alone. Host works over one xcb connection. Its queries wait for a reply, held in
 * Owned, and its window and input requests end in sync, so the server has carried them out when
 * the method returns. Errors from requests without a reply pile up in the event queue until
 * errorsSeen counts them.
 */
#include "tests/x11/TestDisplay.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace xtest {

namespace {

// The server shared by the whole test program; 0 means none is running.
pid_t serverPid = 0;

// Frees an xcb reply, which xcb allocates with malloc, at the end of the scope. Keep one Owned per
// reply: a copy would free the same pointer twice. A null reply is allowed and tests false.
template <class Reply>
struct Owned {
    Reply* p;
    ~Owned() { std::free(p); }
    Reply* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Starts an Xvfb that picks its own display number; its pid, 0 on failure.
pid_t launchServer(std::string& number) {
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        // The write end stays open across exec because pipe() sets no close-on-exec flag, so Xvfb
        // can be given it by number.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and stream buffers inherited
        // from the test program.
        _exit(127);
    }
    // With the parent's copy closed, the child holds the last write end; if it dies, read returns
    // 0 and the loop below stops at once instead of waiting out the poll.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return 0;
    }
    // Xvfb writes its display number to the pipe once it takes connections.
    number.clear();
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole number. "99\n" gives "99": the newline
    // ends the loop and is not stored.
    while (poll(&p, 1, 15000) > 0) {
        char ch = 0;
        if (read(fds[0], &ch, 1) != 1 || ch == '\n')
            break;
        number += ch;
    }
    close(fds[0]);
    // Nothing arrived, through a timeout or an early exit: end the child and reap it, so that no
    // zombie stays behind.
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    return pid;
}

}  // namespace

// Later calls return at once while the server is up. DISPLAY is set for the whole process, so code
// loaded into it connects there too; "99" becomes ":99".
bool startServer() {
    if (serverPid != 0)
        return true;
    std::string number;
    serverPid = launchServer(number);
    if (serverPid == 0)
        return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

PrivateServer::PrivateServer() {
    std::string number;
    pid = launchServer(number);
    if (pid != 0)
        display = ":" + number;
}

PrivateServer::~PrivateServer() { kill(); }

// Ends the server abruptly, so its clients see their connection break. Clearing pid makes a second
// call, such as the destructor's, do nothing; signalling pid 0 would hit the test's own process
// group.
void PrivateServer::kill() {
    if (pid == 0)
        return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Leaves DISPLAY as it is; with serverPid back at 0, startServer can launch another.
void stopServer() {
    if (serverPid == 0)
        return;
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    serverPid = 0;
}

// Tries the condition before looking at the clock, so it runs at least once even with a timeout of
// 0. A slow condition can overrun the limit, and still counts if it comes out true.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A null display makes xcb read DISPLAY. The first screen is the one used throughout.
Host::Host(const char* display) {
    c = xcb_connect(display, nullptr);
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

Host::~Host() { xcb_disconnect(c); }

xcb_window_t Host::makeWindow(int width, int height, int x, int y) {
    const xcb_window_t w = xcb_generate_id(c);
    // xcb reads the values in ascending order of their mask bits, so this order must follow the
    // mask: back pixel, then event mask.
    const std::uint32_t values[] = {0x303030, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, w);
    // After this the id is valid on the server, and other connections can use it as a parent.
    sync();
    return w;
}

// Makes a window with an alpha channel, or returns 0 if the screen offers no 32-bit visual.
xcb_window_t Host::makeArgbWindow(int width, int height) {
    xcb_visualid_t visual = 0;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && visual == 0;
         xcb_depth_next(&d))
        if (d.data->depth == 32 && d.data->visuals_len > 0)
            visual = xcb_depth_visuals(d.data)[0].visual_id;
    if (visual == 0)
        return 0;
    const xcb_colormap_t map = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, map, screen->root, visual);
    const xcb_window_t w = xcb_generate_id(c);
    // Border pixel and colormap are required here: their defaults come from the parent, and a
    // parent of another depth makes the server refuse the window. The back pixel carries alpha
    // 0x80.
    const std::uint32_t values[] = {0x80303030, 0, map};
    xcb_create_window(c, 32, w, screen->root, 0, 0, std::uint16_t(width), std::uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP,
                      values);
    xcb_map_window(c, w);
    sync();
    return w;
}

void Host::destroyWindow(xcb_window_t w) {
    xcb_destroy_window(c, w);
    sync();
}

// Direct children only, in stacking order from the bottom up; empty if the window is gone. The ids
// are copied out before the reply is freed.
std::vector<xcb_window_t> Host::children(xcb_window_t w) {
    Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)};
    if (!tree)
        return {};
    const xcb_window_t* kids = xcb_query_tree_children(tree.p);
    return {kids, kids + xcb_query_tree_children_length(tree.p)};
}

// A missing window answers with an error instead of a reply. That error is handed over here and
// freed, so asking about a gone window does not add to errorsSeen.
bool Host::exists(xcb_window_t w) {
    xcb_generic_error_t* error = nullptr;
    Owned<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(c, xcb_get_geometry(c, w), &error)};
    std::free(error);
    return bool(g);
}

// Position is relative to the parent; use rootOrigin for screen coordinates. A missing window
// gives all zeros.
Host::Geometry Host::geometry(xcb_window_t w) {
    Owned<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)};
    if (!g)
        return {0, 0, 0, 0};
    return {g->x, g->y, g->width, g->height};
}

void Host::rootOrigin(xcb_window_t w, int& x, int& y) {
    Owned<xcb_translate_coordinates_reply_t> t{
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), nullptr)};
    x = t ? t->dst_x : 0;
    y = t ? t->dst_y : 0;
}

// Viewable means that the window and all its ancestors are mapped, not just the window itself.
bool Host::viewable(xcb_window_t w) {
    Owned<xcb_get_window_attributes_reply_t> a{
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)};
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Finds out by trying to grab the keyboard itself: success means that no other client had it. A
// lost reply counts as not grabbed.
bool Host::keyboardGrabbed() {
    Owned<xcb_grab_keyboard_reply_t> r{xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr)};
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
        // Nobody held it: let it go again at once.
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        // The ungrab has no reply to wait for and would otherwise sit in the output buffer,
        // leaving this client holding the keyboard.
        xcb_flush(c);
        return false;
    }
    return r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

xcb_window_t Host::focus() {
    Owned<xcb_get_input_focus_reply_t> f{xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)};
    return f ? f->focus : XCB_NONE;
}

bool Host::overrideRedirect(xcb_window_t w) {
    Owned<xcb_get_window_attributes_reply_t> a{
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)};
    return a && a->override_redirect;
}

xcb_atom_t Host::atom(const char* name) {
    Owned<xcb_intern_atom_reply_t> a{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr)};
    return a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length is in 32-bit units, so at most 4096 bytes come back. A missing property, or one of
// another type, gives an empty string.
std::string Host::property(xcb_window_t w, const char* name, xcb_atom_t type) {
    Owned<xcb_get_property_reply_t> p{
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(name), type, 0, 1024), nullptr)};
    if (!p)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(p.p)),
                       std::size_t(xcb_get_property_value_length(p.p)));
}

// Looks at top-level windows only, and only at a WM_NAME stored with type STRING.
std::vector<xcb_window_t> Host::windowsTitled(const char* title) {
    std::vector<xcb_window_t> found;
    for (xcb_window_t w : children(screen->root))
        if (property(w, "WM_NAME", XCB_ATOM_STRING) == title)
            found.push_back(w);
    return found;
}

std::vector<xcb_window_t> Host::popups() {
    std::vector<xcb_window_t> found;
    for (xcb_window_t w : children(screen->root))
        if (overrideRedirect(w) && viewable(w))
            found.push_back(w);
    return found;
}

// A missing window measures 0 by 0; the image request then fails and this returns false.
bool Host::read(xcb_window_t w, Surface& out) {
    const Geometry g = geometry(w);
    return read(w, {0, 0, g.width, g.height}, out);
}

// The server refuses the image if the window is not viewable or the rectangle reaches outside it;
// that returns false.
bool Host::read(xcb_window_t w, const Rect& r, Surface& out) {
    Owned<xcb_get_image_reply_t> image{
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, std::int16_t(r.left), std::int16_t(r.top),
                                          std::uint16_t(r.width()), std::uint16_t(r.height()), ~0u),
                            nullptr)};
    if (!image || !out.create(r.width(), r.height()))
        return false;
    // Takes the image as one 32-bit word per pixel with no row padding: at width 362, pixel (5, 2)
    // is word 2 * 362 + 5 = 729. The mask drops the top byte, so 0x80303030 reads as 0x303030.
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.p));
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            out.row(y)[x] = data[std::size_t(y) * r.width() + x] & 0xFFFFFF;
    return true;
}

// Coordinates are the root window's; add a window's rootOrigin to aim inside it.
void Host::moveTo(int x, int y) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, std::int16_t(x), std::int16_t(y), 0);
    sync();
}

// The press lands wherever the pointer is, so moveTo has to come first.
void Host::press(int button) {
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, std::uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void Host::release(int button) {
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, std::uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void Host::click(int x, int y, int button) {
    moveTo(x, y);
    press(button);
    release(button);
}

// Types through the server's own key map. An unmapped keysym sends nothing.
void Host::key(unsigned keysym, bool withShift) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    Owned<xcb_get_keyboard_mapping_reply_t> map{xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr)};
    if (!map)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
    const int per = map->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(map.p);
    // Compares only the first, unshifted keysym of each keycode, so a capital is typed as its
    // small letter with withShift. With 7 keysyms per code and codes from 8, a match at index 14
    // is code 8 + 14 / 7 = 10. 0 can mean "not found" because X keycodes start at 8.
    auto codeOf = [&](unsigned sym) -> int {
        for (int k = 0; k < total; k += per)
            if (syms[k] == sym)
                return setup->min_keycode + k / per;
        return 0;
    };
    const int code = codeOf(keysym);
    const int shift = codeOf(0xffe1);
    if (code == 0)
        return;
    // Shift goes down before the key and up after it, or the key would arrive unshifted.
    if (withShift)
        xcb_test_fake_input(c, XCB_KEY_PRESS, std::uint8_t(shift), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, std::uint8_t(code), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, std::uint8_t(code), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (withShift)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, std::uint8_t(shift), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Sends the message a window manager sends for its close button. An empty event mask delivers it
// to the client that created the window; whether the window closes is up to that client.
void Host::askToClose(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    sync();
}

void Host::expose(xcb_window_t w) {
    // Width and height 0 reach to the window's far edges, and the 1 asks for Expose events along
    // with the clearing.
    xcb_clear_area(c, 1, w, 0, 0, 0, 0);
    sync();
}

// The server handles a connection's requests in order, so a reply to this cheap query proves the
// earlier ones are done. It does not wait for other clients to react to them.
void Host::sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// The sync brings in errors still under way. Other queued events are dropped, and the count is a
// running total that is not reset between calls.
int Host::errorsSeen() {
    sync();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if (e->response_type == 0)
            ++errors;
        std::free(e);
    }
    return errors;
}

// The server finds the client from any resource id it owns, so a window id is enough. Gives type
// names with counts, "?" for a name that can't be fetched, and an empty list if the query fails.
std::vector<std::pair<std::string, int>> Host::resourcesOfClientOwning(xcb_window_t w) {
    std::vector<std::pair<std::string, int>> out;
    Owned<xcb_res_query_client_resources_reply_t> r{
        xcb_res_query_client_resources_reply(c, xcb_res_query_client_resources(c, w), nullptr)};
    if (!r)
        return out;
    const xcb_res_type_t* types = xcb_res_query_client_resources_types(r.p);
    for (int k = 0; k < xcb_res_query_client_resources_types_length(r.p); ++k) {
        Owned<xcb_get_atom_name_reply_t> name{
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, types[k].resource_type), nullptr)};
        std::string n = name ? std::string(xcb_get_atom_name_name(name.p),
                                           std::size_t(xcb_get_atom_name_name_length(name.p)))
                             : "?";
        out.emplace_back(n, int(types[k].count));
    }
    return out;
}

int Host::resourceTotalOfClientOwning(xcb_window_t w) {
    int total = 0;
    for (auto& [name, count] : resourcesOfClientOwning(w))
        total += count;
    return total;
}

// Counts this Host's own connection too; -1 if the query fails.
int Host::clientCount() {
    Owned<xcb_res_query_clients_reply_t> r{xcb_res_query_clients_reply(c, xcb_res_query_clients(c), nullptr)};
    return r ? int(r->num_clients) : -1;
}

}  // namespace xtest
