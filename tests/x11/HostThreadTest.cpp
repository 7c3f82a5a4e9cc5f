// The Linux editor with hosts as they call it: a host thread that idles
// the editor gets every callback on itself; a host that holds a lock of
// its own around every call into the editor and takes it again in its
// callbacks never deadlocks with the editor's input; and hosts that close
// the effect or its editor from inside a callback, or while the Info box
// is up, leave nothing that touches what went.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/RawValue.h"
#include "tests/x11/EditorFixture.h"

namespace {

constexpr Rect kFilterBox{120, 249, 167, 269};

// Runs f on a thread of its own; a run that does not end in time is a hang,
// which ends the program rather than blocking it.
template <class F>
auto bounded(const char* what, int seconds, F f) {
    auto run = std::async(std::launch::async, std::move(f));
    if (run.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "hang: %s\n", what);
        std::abort();
    }
    return run.get();
}

// A host's user interface thread: calls `step` every 10 ms until stopped.
class HostThread {
public:
    template <class Step>
    explicit HostThread(Step step)
        : thread([this, step] {
              while (!stop.load()) {
                  step();
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~HostThread() {
        stop.store(true);
        thread.join();
    }
    std::thread::id id() const { return thread.get_id(); }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace

class HostThreadTest : public EditorTest {
protected:
    // The threshold handle's row on the window for the effect's value.
    int thresholdHandleRow() { return 118 + int((rawValue(effect, 0) - 1.0f) * 104.0f / 59.0f); }

    void dragThreshold(int rows) {
        const int row = thresholdHandleRow();
        host->moveTo(originX + 34, originY + row);
        host->press(1);
        host->moveTo(originX + 34, originY + row + rows / 2);
        host->moveTo(originX + 34, originY + row + rows);
        host->release(1);
    }

    bool chooseFilter(int k) {
        if (!dropList(kFilterBox))
            return false;
        chooseListItem(k);
        return xtest::waitFor([&] { return host->popups().empty(); });
    }

    // A new instance in place of the one a host closed.
    void replaceEffect() {
        effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    }
};

TEST_F(HostThreadTest, EveryCallbackArrivesOnTheThreadThatIdlesTheEditor) {
    ASSERT_NE(openEditor(frame), 0u);
    std::mutex seenMutex;
    std::vector<std::thread::id> seen;
    Answering answering([&](AEffect*, VstInt32 opcode) {
        if (opcode == audioMasterAutomate || opcode == audioMasterIOChanged) {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen.push_back(std::this_thread::get_id());
        }
    });
    auto count = [&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        return seen.size();
    };
    std::thread::id idler;
    {
        std::atomic<int> idles{0};
        HostThread host([&] {
            dispatch(effEditIdle);
            ++idles;
        });
        idler = host.id();
        // The input starts once the host idles (a slow first idle, under a
        // sanitizer, would otherwise leave the first events to the editor's
        // own thread, as for a host that does not idle).
        ASSERT_TRUE(xtest::waitFor([&] { return idles.load() >= 2; }));
        dragThreshold(30);
        ASSERT_TRUE(xtest::waitFor([&] { return count() >= 3; })) << count();
        const std::size_t afterDrag = count();
        this->host->click(originX + 34, originY + thresholdHandleRow() + 20);  // a fine step
        ASSERT_TRUE(xtest::waitFor([&] { return count() > afterDrag; }));
        ASSERT_TRUE(chooseFilter(2));
        ASSERT_TRUE(xtest::waitFor([&] { return rawValue(effect, 9) == 2.0f; }));
        ASSERT_TRUE(chooseLookAhead(1));
        ASSERT_TRUE(xtest::waitFor([&] {
            std::lock_guard<std::mutex> lock(automationMutex());
            return !latencyReports().empty();
        }));
    }
    {
        std::lock_guard<std::mutex> lock(automationMutex());
        EXPECT_EQ(latencyReports(), std::vector<VstInt32>{220}) << "5 ms at 44.1 kHz, in the record when told";
    }
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_GE(seen.size(), 6u);
    for (std::thread::id id : seen)
        EXPECT_EQ(id, idler) << "a callback came on another thread than the idling host's";
    dispatch(effEditClose);
}

// The host takes its lock around every call into the editor (idle calls
// for a while, then only picture requests long enough for the editor's
// thread to take over, in turn) and in its callbacks,
// while the user drags the threshold and chooses filters.
TEST_F(HostThreadTest, AHostLockAroundEditorCallsAndCallbacksNeverDeadlocks) {
    std::recursive_mutex hostLock;
    std::atomic<int> callbacks{0};
    Answering answering([&](AEffect*, VstInt32 opcode) {
        if (opcode == audioMasterAutomate) {
            std::lock_guard<std::recursive_mutex> lock(hostLock);
            ++callbacks;
        }
    });
    {
        std::lock_guard<std::recursive_mutex> lock(hostLock);
        ASSERT_NE(openEditor(frame), 0u);
    }
    std::vector<std::uint32_t> pixels(362 * 283);
    // Everything, the host thread's end included, within the bound: a
    // deadlock ends the program instead of blocking it.
    const bool done = bounded("a host lock around editor calls and callbacks", 600, [&] {
        const auto start = std::chrono::steady_clock::now();
        HostThread hostThread([&] {
            std::lock_guard<std::recursive_mutex> lock(hostLock);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  start);
            if (ms.count() % 700 < 200) {
                dispatch(effEditIdle);
            } else {
                EditorPicture p{VstInt32(sizeof(EditorPicture)), 362, 283, 362, pixels.data()};
                dispatch(effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p);
            }
        });
        for (int run = 0; run < 100; ++run) {
            dragThreshold(run % 2 == 0 ? 24 : -24);
            if (!chooseFilter(run % 3))
                return false;
        }
        // The last choice, 99 % 3.
        return xtest::waitFor([&] { return rawValue(effect, 9) == 0.0f; });
    });
    EXPECT_TRUE(done) << "a list did not drop or close";
    EXPECT_GE(callbacks.load(), 100);
    std::lock_guard<std::recursive_mutex> lock(hostLock);
    dispatch(effEditClose);
}

// The host answers the first callback of a gesture by closing the effect
// or its editor, on whichever thread the callback comes: the editor's own
// (a host that does not idle) or the host's (inside its idle call).
TEST_F(HostThreadTest, AHostClosingTheEffectOrTheEditorFromItsCallback) {
    struct Gesture {
        const char* name;
        VstInt32 callback;
        std::function<void()> perform;
    };
    const Gesture gestures[] = {
        {"threshold fine step", audioMasterAutomate,
         [this] { host->click(originX + 34, originY + thresholdHandleRow() + 20); }},
        {"threshold drag", audioMasterAutomate, [this] { dragThreshold(30); }},
        // Each a change from what the effect holds, so that the host hears of it.
        {"filter list", audioMasterAutomate, [this] { chooseFilter((int(rawValue(effect, 9)) + 1) % 4); }},
        {"look-ahead command", audioMasterIOChanged, [this] { chooseLookAhead(effect->initialDelay == 0 ? 2 : 0); }},
    };
    for (const VstInt32 closing : {effClose, effEditClose})
        for (const bool idling : {false, true})
            for (const Gesture& g : gestures) {
                SCOPED_TRACE(std::string(g.name) + (closing == effClose ? ", effClose" : ", effEditClose") +
                             (idling ? ", host idling" : ", host not idling"));
                std::atomic<AEffect*> idled{nullptr};
                std::atomic<bool> answered{false};
                // As a host keeps its calls into one effect apart: it does
                // not close the effect on one thread while another of its
                // threads is inside a call to it.
                std::recursive_mutex hostLock;
                ASSERT_NE(openEditor(frame), 0u);
                idled.store(effect);
                {
                    Answering answering([&](AEffect* from, VstInt32 opcode) {
                        if (opcode != g.callback || answered.exchange(true))
                            return;
                        std::lock_guard<std::recursive_mutex> lock(hostLock);
                        idled.store(nullptr);
                        from->dispatcher(from, closing, 0, 0, nullptr, 0.0f);
                    });
                    HostThread hostThread([&] {
                        std::lock_guard<std::recursive_mutex> lock(hostLock);
                        if (AEffect* e = idled.load(); e != nullptr && idling)
                            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
                    });
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    g.perform();
                    ASSERT_TRUE(xtest::waitFor([&] { return answered.load(); })) << "the host was not called";
                    idled.store(nullptr);
                }
                if (closing == effClose) {
                    effect = nullptr;
                    EXPECT_TRUE(xtest::waitFor([&] { return host->children(frame).empty(); }));
                    replaceEffect();
                } else {
                    // The editor is closed; its window waits for the host to destroy it.
                    EXPECT_TRUE(host->popups().empty());
                    host->destroyWindow(frame);
                    frame = host->makeWindow(400, 320, 20, 30);
                }
            }
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    dispatch(effEditClose);
}

TEST_F(HostThreadTest, AnEffectClosedWhileItsInfoBoxIsUp) {
    ASSERT_NE(openEditor(frame), 0u);
    ASSERT_TRUE(openContextMenu(200, 100));
    chooseTopLevel(2);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").size() == 1; }));
    bounded("closing an effect under its Info box", 30, [&] { dispatch(effClose); });
    effect = nullptr;
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").empty() && host->children(frame).empty(); }));
    replaceEffect();
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    dispatch(effEditClose);
}
