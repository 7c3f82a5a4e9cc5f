// The look-ahead setting, its file, and the latency reported to the host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <limits>

#include "core/LookAhead.h"
#include "core/SettingsFile.h"
#include "tests/core/TestHost.h"

using LookAhead = TestHost;

namespace {
// Reads in binary mode so that line ends reach the comparison unchanged; a file that cannot be
// opened gives an empty string.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST_F(LookAhead, NoSettingMeansZero) {
    AEffect* e = create();
    EXPECT_EQ(gate(e).lookAhead.load(), 0u);
    EXPECT_EQ(e->initialDelay, 0);
}

// Each expected latency is milliseconds times rate / 1000, cut down to whole frames: 5 ms at 48000
// is 240, and 5 ms at 22050 is 110.25, so 110. Rows with rate 0 show the rate an instance starts
// with, 44100: 7 ms is 308.7, so 308. From 2048 frames up the answer stays at 2047: 47 ms at 44100
// would be 2072, and 10 ms at 250000 would be 2500.
TEST_F(LookAhead, LatencyFollowsTheStoredTimeAndTheSampleRate) {
    struct Row {
        const char* stored;
        float rate;  // 0: the host never sets one
        VstInt32 latency;
    };
    const Row rows[] = {
        {"lookAhead=0\n", 0, 0},
        {"lookAhead=5\n", 0, 220},
        {"lookAhead=10\n", 0, 441},
        {"lookAhead=7\n", 0, 308},
        {"lookAhead=5\n", 48000, 240},
        {"lookAhead=10\n", 48000, 480},
        {"lookAhead=10\n", 96000, 960},
        {"lookAhead=10\n", 192000, 1920},
        {"lookAhead=5\n", 22050, 110},
        // Delays the 2048-frame ring cannot hold are limited to its longest.
        {"lookAhead=47\n", 0, 2047},
        {"lookAhead=4294967295\n", 0, 2047},
        {"lookAhead=16777217\n", 0, 2047},
        {"lookAhead=3000\n", 0, 2047},
        {"lookAhead=10\n", 384000, 2047},
        {"lookAhead=10\n", 250000, 2047},
    };
    for (const Row& r : rows) {
        // The setting has to be on disk before create(), because an instance takes its time from
        // the file when it is made.
        writeSettings(r.stored);
        AEffect* e = create();
        if (r.rate != 0)
            dispatch(e, effSetSampleRate, 0, 0, nullptr, r.rate);
        EXPECT_EQ(e->initialDelay, r.latency) << r.stored << " at " << r.rate;
        // The table fixes the numbers; this second check ties the reported value to
        // lookAheadFrames, so that the two cannot drift apart when the formula changes.
        EXPECT_EQ(e->initialDelay, lookAheadFrames(gate(e).lookAhead.load(), gate(e).getSampleRate()))
            << "reported latency equals the delay the ring applies";
        destroy(e);
    }
}

TEST_F(LookAhead, TheCombinedRateAndSizeCallAlsoUpdatesTheLatency) {
    writeSettings("lookAhead=10\n");
    AEffect* e = create();
    EXPECT_EQ(e->initialDelay, 441);
    // The value argument carries the block size and the float argument the rate. The latency has
    // to move from 441 to 480 frames (10 ms at 48000) without a separate effSetSampleRate.
    dispatch(e, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000.0f);
    EXPECT_EQ(e->initialDelay, 480);
}

// A latency has to stay within 0..2047 for whatever float the host passes as rate, including
// negative, infinite and NaN rates, and rates so large that the product with the time leaves the
// integer range.
TEST_F(LookAhead, NonsenseSampleRatesGiveAnInRangeLatency) {
    writeSettings("lookAhead=10\n");
    AEffect* e = create();
    const float rates[] = {0.0f,
                           -44100.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           3.4e38f,
                           1e-30f};
    for (float rate : rates) {
        dispatch(e, effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_GE(e->initialDelay, 0) << "rate " << rate;
        EXPECT_LT(e->initialDelay, 2048) << "rate " << rate;
    }
    // For NaN and zero the range is not enough: both must give exactly 0.
    dispatch(e, effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e->initialDelay, 0);
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(e->initialDelay, 0);
}

// Choosing a time acts on three things at once: the instance's own value, the latency it reports,
// and the file that later instances start from. Other live instances are left alone.
TEST_F(LookAhead, AChosenTimeIsSetReportedAndStored) {
    AEffect* e = create();
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    gate(e).chooseLookAhead(5);
    EXPECT_EQ(gate(e).lookAhead.load(), 5u);
    EXPECT_EQ(e->initialDelay, 240);
    // Compares the whole file, so a store replaces the contents with this single line and its
    // newline.
    EXPECT_EQ(readFile(settingsPath()), "lookAhead=5\n");
    AEffect* next = create();
    EXPECT_EQ(gate(next).lookAhead.load(), 5u) << "the next instance starts with the stored time";
    // The new instance shares the stored 5 ms but not the other's sample rate: at its initial
    // 44100 it reports 220 frames, where the first reports 240 at 48000.
    EXPECT_EQ(next->initialDelay, 220);
    gate(e).chooseLookAhead(10);
    EXPECT_EQ(gate(next).lookAhead.load(), 5u) << "live instances keep their time";
    EXPECT_EQ(gate(e).lookAhead.load(), 10u);
    for (auto entry : std::filesystem::directory_iterator(settingsPath().parent_path()))
        EXPECT_EQ(entry.path().filename(), "settings.ini") << "no temporary file left behind";
}

TEST_F(LookAhead, AFailedStoreIsSilent) {
    // A file where the settings folder should be makes every store fail.
    std::filesystem::remove_all(configHome);
    // With a regular file at this path, no folder can be created or entered below it, so the store
    // fails even when the tests run as root, which permission bits would not ensure.
    std::ofstream(configHome.string()) << "not a folder";
    AEffect* e = create();
    gate(e).chooseLookAhead(10);
    // The chosen time still takes effect in this instance; only its storing is lost.
    EXPECT_EQ(gate(e).lookAhead.load(), 10u);
    EXPECT_EQ(e->initialDelay, 441);
    // Turns configHome back into an empty folder, so that the blocking file does not outlast this
    // test.
    std::filesystem::remove(configHome);
    std::filesystem::create_directories(configHome);
}

// The number must be plain decimal digits that fit 32 bits: signs, trailing letters and
// 4294967296, one past the largest value, are refused, not cut or wrapped. The key must match in
// case and spelling. The explicit length 12 keeps the zero byte after "lookAhead=5" in the string.
// The last entry has a well-formed line, but behind 5000 spaces, and still gives no value.
TEST_F(LookAhead, MalformedSettingsMeanNoValue) {
    const std::string bad[] = {
        "",
        "lookAhead=",
        "lookAhead=abc\n",
        "lookAhead=-5\n",
        "lookAhead=+5\n",
        "lookAhead=5x\n",
        "lookAhead=4294967296\n",
        "lookAhead=99999999999999999999\n",
        "lookahead=5\n",
        "look Ahead=5\n",
        "lookAhead 5\n",
        std::string("lookAhead=5\0", 12),
        std::string(5000, ' ') + "\nlookAhead=5\n",
    };
    for (const std::string& text : bad) {
        writeSettings(text);
        AEffect* e = create();
        EXPECT_EQ(gate(e).lookAhead.load(), 0u) << '"' << text.substr(0, 40) << '"';
        EXPECT_EQ(e->initialDelay, 0);
        destroy(e);
    }
}

// What the parser accepts: a last line without newline, a CR before the newline, blanks around key
// and value, comment lines and other keys, leading zeros, and the largest 32-bit number. That
// number is accepted here and limited only when it is turned into frames.
TEST_F(LookAhead, WellFormedVariantsAreRead) {
    const struct {
        const char* text;
        std::uint32_t ms;
    } rows[] = {
        {"lookAhead=10", 10},      {"lookAhead=5\r\n", 5},
        {"  lookAhead = 7 \n", 7}, {"# written by hand\nother=1\nlookAhead=10\n", 10},
        {"lookAhead=0005\n", 5},   {"lookAhead=4294967295\n", 4294967295u},
    };
    for (auto r : rows) {
        // Starts at a number that no row expects, so a parser that returns true without writing
        // the result is noticed.
        std::uint32_t ms = 12345;
        EXPECT_TRUE(parseLookAheadSettings(r.text, ms)) << r.text;
        EXPECT_EQ(ms, r.ms) << r.text;
    }
}

TEST_F(LookAhead, UnreadableSettingsMeanNoValue) {
    // On Linux a folder can be opened for reading and fails only at the read, so this takes
    // another path than a missing file, which the last call covers.
    std::filesystem::create_directories(settingsPath());  // a folder in the file's place
    AEffect* e = create();
    EXPECT_EQ(gate(e).lookAhead.load(), 0u);
    std::uint32_t ms = 0;
    EXPECT_FALSE(readLookAheadFile("", ms));
    EXPECT_FALSE(readLookAheadFile("/nonexistent/settings.ini", ms));
}

// Instances are created on the host's thread, so reading the settings must not block. Opening a
// FIFO for reading normally waits until a writer appears, and reading /dev/zero never reaches an
// end. /dev/null ends at once, and the FIFO with a writer does hold a valid line; neither may
// count as a setting.
TEST_F(LookAhead, ASettingsPathThatIsNoRegularFileMeansNoValueWithoutWaiting) {
    struct Row {
        const char* what;
        // Puts the special file at path. A descriptor that must stay open during the checks goes
        // into writer, which otherwise remains -1.
        void (*make)(const std::string& path, int& writer);
    };
    const Row rows[] = {
        {"an empty FIFO", [](const std::string& p, int&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a FIFO with a writer and a settings line in it",
         [](const std::string& p, int& writer) {
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
             // Opening a FIFO for both reading and writing does not wait for a partner on Linux.
             // The open descriptor also keeps the line in the pipe until a reader takes it.
             writer = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
             ASSERT_GE(writer, 0);
             ASSERT_EQ(::write(writer, "lookAhead=10\n", 13), 13);
         }},
        {"an endless device", [](const std::string& p, int&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"a terminal-like device", [](const std::string& p, int&) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); }},
    };
    for (const Row& r : rows) {
        const std::string path = settingsPath().string();
        std::filesystem::create_directories(settingsPath().parent_path());
        std::filesystem::remove(path);
        int writer = -1;
        r.make(path, writer);
        // Runs on another thread so that a blocked open or read shows up as a timeout and not as a
        // hung test run.
        auto created = std::async(std::launch::async, [this] { return create(); });
        if (created.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the stuck reader go before failing, so the test run ends.
            const int unblock = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
            ::close(unblock);
            // The descriptor opened above serves as the writer a blocked open waits for, and
            // closing it gives the reader an end of file. Without that, get() below would wait as
            // well.
            created.wait();
            ADD_FAILURE() << r.what << ": creating an instance waited on the settings path";
        }
        AEffect* e = created.get();
        ASSERT_NE(e, nullptr) << r.what;
        EXPECT_EQ(gate(e).lookAhead.load(), 0u) << r.what << " holds no setting";
        EXPECT_EQ(e->initialDelay, 0) << r.what;
        // A failed read must leave the caller's number as it was, so 77 has to survive.
        std::uint32_t ms = 77;
        EXPECT_FALSE(readLookAheadFile(path, ms)) << r.what;
        EXPECT_EQ(ms, 77u) << r.what;
        destroy(e);
        // Closed only after the direct read above, so that the line was still in the FIFO for both
        // attempts.
        if (writer >= 0)
            ::close(writer);
        std::filesystem::remove(path);
    }
}

// The path follows XDG_CONFIG_HOME only when that is absolute, as the XDG base directory rules
// ask; relative or unset, it falls back to .config under HOME. The environment belongs to the
// whole process, so the last line sets the variable again for the tests that follow.
TEST_F(LookAhead, SettingsPathFollowsTheConfigHome) {
    EXPECT_EQ(lookAheadSettingsPath(), settingsPath().string());
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(lookAheadSettingsPath(), std::string(home) + "/.config/TavroPlugIns/Hushwarden/settings.ini")
        << "a relative config home is ignored";
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(lookAheadSettingsPath(), std::string(home) + "/.config/TavroPlugIns/Hushwarden/settings.ini");
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
}
