// A display that accepts connections and never answers them (a hung or
// stopped X server): opening an editor on it gives up within the library's
// bound and answers 0, and meanwhile every other instance's editor calls,
// and new instances, go through.
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11Link.h"
#include "tests/x11/PluginFixture.h"

namespace {

// Listens where xcb looks first for display :N on Linux (the abstract
// socket "/tmp/.X11-unix/XN"), takes every connection and says nothing.
class SilentServer {
public:
    SilentServer() {
        for (int n = 3000 + getpid() % 500; n < 4000 && display.empty(); ++n) {
            char lock[32];
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            if (std::filesystem::exists(lock))
                continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d",
                                             n);
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd, 16) == 0) {
                listener = fd;
                char name[16];
                std::snprintf(name, sizeof name, ":%d", n);
                display = name;
            } else {
                close(fd);
            }
        }
        if (listener >= 0)
            acceptor = std::thread([this] {
                while (!stop.load()) {
                    pollfd p{listener, POLLIN, 0};
                    if (poll(&p, 1, 20) > 0) {
                        const int c = accept(listener, nullptr, nullptr);
                        if (c >= 0)
                            held.push_back(c), ++accepted;
                    }
                }
            });
    }
    ~SilentServer() {
        stop.store(true);
        if (acceptor.joinable())
            acceptor.join();
        // The clients waiting for an answer see the connection end.
        for (int c : held)
            close(c);
        if (listener >= 0)
            close(listener);
    }

    std::string display;  // ":N", empty when no socket could be made
    std::atomic<int> accepted{0};

private:
    int listener = -1;
    std::atomic<bool> stop{false};
    std::vector<int> held;
    std::thread acceptor;
};

}  // namespace

class SilentDisplayTest : public PluginTest {};

TEST_F(SilentDisplayTest, AnEditorOpenGivesUpWithinTheBoundAndHoldsUpNobody) {
    SilentServer silent;
    ASSERT_FALSE(silent.display.empty());
    const std::string saved = std::getenv("DISPLAY");
    setenv("DISPLAY", silent.display.c_str(), 1);
    AEffect* other = entry(hostCallback);
    ASSERT_NE(other, nullptr);
    auto opening = std::async(std::launch::async, [&] {
        return dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(frame)));
    });
    ASSERT_TRUE(xtest::waitFor([&] { return silent.accepted.load() > 0; })) << "the open did not reach the display";

    // While the open waits: the other instance's editor calls, its picture,
    // and a new instance made and closed.
    ERect* rect = nullptr;
    EXPECT_EQ(other->dispatcher(other, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    other->dispatcher(other, effEditIdle, 0, 0, nullptr, 0.0f);
    std::vector<std::uint32_t> pixels(362 * 283);
    EditorPicture p{VstInt32(sizeof(EditorPicture)), 362, 283, 362, pixels.data()};
    EXPECT_EQ(other->dispatcher(other, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p, 0.0f), 1);
    AEffect* third = entry(hostCallback);
    ASSERT_NE(third, nullptr);
    third->dispatcher(third, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(opening.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the open ended before the calls above: they did not run meanwhile";

    // It gives up (generously above the bound, so that a hang fails here).
    ASSERT_EQ(opening.wait_for(std::chrono::milliseconds(x11::kConnectWaitMs + 20000)), std::future_status::ready)
        << "the open waits for a display that never answers";
    EXPECT_EQ(opening.get(), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(frame))), 0);

    // With the display that answers named again, the editor opens.
    setenv("DISPLAY", saved.c_str(), 1);
    const xcb_window_t child = openEditor(frame);
    EXPECT_NE(child, 0u);
    dispatch(effEditClose);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}
