// jalv, the LV2 reference host (its Gtk 3 front end, on a JACK server of
// the test's own with the dummy driver), loads the bundle from a private
// LV2_PATH on the test's X server and shows the plug-in's UI: its window,
// embedded in jalv's, shows the VST 2 library's own picture of the same
// settings; XTest input reaches the editor there, and the look-ahead chosen
// from its context menu comes back to jalv as the latency port's value,
// which jalv gives its JACK ports.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/PluginFacts.h"
#include "lv2/Lv2Ports.h"
#include "platform/widgets/PopupMenuView.h"
#include "tests/support/RawValue.h"
#include "tests/x11/PluginFixture.h"

extern char** environ;

namespace {

const MenuItem kContextMenu[] = {
    {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
    {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
    {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
    {MenuItem::command, "Help", 40006, 0},
};

bool onPath(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
            const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

// Stops a child by SIGTERM; its exit status, or -1 when it had to be killed.
int stop(pid_t& pid) {
    if (pid <= 0)
        return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    bool ended = xtest::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = 0;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

class JalvTest : public PluginTest {
protected:
    void SetUp() override {
#ifdef HW_SANITIZED
        GTEST_SKIP() << "jalv cannot load a plug-in built with sanitizers; the plain build runs this";
#endif
        PluginTest::SetUp();
        ASSERT_TRUE(onPath("jalv.gtk3") && onPath("jackd") && onPath("jack_wait"))
            << "jalv and jackd2 are needed (scripts/setup.sh installs them)";
        work = config / "jalv";
        std::filesystem::create_directories(work / "lv2");
        std::filesystem::create_directory_symlink(HW_LV2_BUNDLE_PATH, work / "lv2" / "hushwarden.lv2");
        server = "hushwarden-jalv-" + std::to_string(::getpid());
        jackd = spawn({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "44100", "-p", "1024"}, {},
                      (work / "jackd.log").string());
        ASSERT_GT(jackd, 0);
        ASSERT_EQ(std::system(("timeout 20 jack_wait -w -s " + server + " >/dev/null").c_str()), 0)
            << fileText(work / "jackd.log");
    }
    void TearDown() override {
#ifdef HW_SANITIZED
        return;
#endif
        stop(jalv);
        stop(jackd);
        PluginTest::TearDown();
    }

    void startJalv() {
        jalv = spawn({"jalv.gtk3", kLv2Uri},
                     {"JACK_DEFAULT_SERVER=" + server, "LV2_PATH=" + (work / "lv2").string(),
                      "XDG_CONFIG_HOME=" + config.string()},
                     (work / "jalv.log").string());
    }

    // The editor's window inside jalv's: a 362 x 283 window holding the two
    // lists, below jalv's top-level window named after the plug-in.
    xcb_window_t findEditor() {
        for (xcb_window_t top : host->windowsTitled(kEffectName)) {
            std::vector<xcb_window_t> pending{top};
            while (!pending.empty()) {
                const xcb_window_t w = pending.back();
                pending.pop_back();
                const auto g = host->geometry(w);
                const auto kids = host->children(w);
                if (g.width == 362 && g.height == 283 && kids.size() == 2 && host->viewable(w))
                    return w;
                pending.insert(pending.end(), kids.begin(), kids.end());
            }
        }
        return 0;
    }

    // The latency jalv gives its JACK output port: the plug-in's latency
    // port's value, as JACK lists it ("[ min max ]").
    std::string outputLatency() {
        FILE* pipe = ::popen(("jack_lsp -s " + server + " -l Hushwarden:out_left 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
            return "";
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
        const std::size_t line = text.find("playback latency = ");
        return line == std::string::npos ? "" : text.substr(line + 19, text.find('\n', line) - line - 19);
    }

    std::filesystem::path work;
    std::string server;
    pid_t jackd = 0;
    pid_t jalv = 0;
};

TEST_F(JalvTest, ShowsTheUiWithTheLibrarysPictureAndItsLookAheadReachesJalv) {
    startJalv();
    ASSERT_GT(jalv, 0);
    xcb_window_t editor = 0;
    ASSERT_TRUE(xtest::waitFor([&] { return (editor = findEditor()) != 0; }, 20000)) << "no editor window in jalv's:\n"
                                                                                     << fileText(work / "jalv.log");
    host->rootOrigin(editor, originX, originY);
    // A new instance of each, silence in: the same picture.
    EXPECT_TRUE(xtest::waitFor([&] { return differences(editor) == 0; }, 10000))
        << differences(editor) << " pixels differ";

    // A click below the threshold handle steps the threshold, in jalv too.
    const float threshold = rawValue(effect, paramThreshold);
    host->click(originX + 34, originY + 118 + int((threshold - 1.0f) * 104.0f / 59.0f) + 20);
    effect->setParameter(effect, paramThreshold, threshold + 1.0f);
    EXPECT_TRUE(xtest::waitFor([&] { return differences(editor) == 0; }, 10000))
        << differences(editor) << " pixels differ";

    // Look Ahead > 5 ms from the context menu.
    EXPECT_EQ(outputLatency(), "[ 0 0 ] frames");
    Font font;
    ASSERT_TRUE(font.create(14, 5));
    widgets::PopupMenuView top{kContextMenu, 0, 7, font};
    widgets::PopupMenuView sub{kContextMenu, 1, 3, font};
    host->click(originX + 200, originY + 100, 3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 1; }));
    int menuX = 0, menuY = 0;
    host->rootOrigin(host->popups()[0], menuX, menuY);
    host->moveTo(menuX + top.entryRect(0).left + 10, menuY + top.entryRect(0).top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 2; }));
    const Rect five = sub.entryRect(1);
    host->click(menuX + top.submenuX() + five.left + 10, menuY + top.submenuY(0) + five.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty() && settingsFile() == "lookAhead=5\n"; }));
    EXPECT_TRUE(xtest::waitFor([&] { return outputLatency() == "[ 220 220 ] frames"; }, 5000)) << outputLatency();

    // jalv closes the UI and the plug-in on SIGTERM, and ends cleanly.
    EXPECT_EQ(stop(jalv), 0) << fileText(work / "jalv.log");
}
