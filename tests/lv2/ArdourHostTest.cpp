// The LV2 plug-in in Ardour 7, headless: its Lua session tool makes a
// session on a JACK server of the test's own (the dummy driver, no sound
// card) with one stereo track through the plug-in, records a take so that
// the session has a region, and saves it; the take's files are replaced by
// a test signal, and Ardour's export tool renders the session, look-ahead 0
// and 10 ms. The export must hold the samples hushwarden-render gives for
// the same file and settings (with Ardour's latency compensation lining the
// gated audio up with the region, as the renderer lines it up).
//
// One difference is Ardour's own: its master bus adds each track into a
// zeroed buffer, so a gated -0.0 leaves it as +0.0. Every other sample must
// match bit for bit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/SettingsFolder.h"
#include "tests/support/ShellCommand.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool writeWav(const fs::path& path, const std::vector<std::vector<float>>& channels) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = int(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const std::size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[i * channels.size() + c] = channels[c][i];
    const bool ok = sf_writef_float(file, interleaved.data(), sf_count_t(frames)) == sf_count_t(frames);
    sf_close(file);
    return ok;
}

// A file's channels, or nothing when it cannot be read.
std::vector<std::vector<float>> readWav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> interleaved(std::size_t(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<std::vector<float>> channels(std::size_t(info.channels), std::vector<float>(std::size_t(info.frames)));
    for (std::size_t i = 0; i < std::size_t(info.frames); ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            channels[c][i] = interleaved[i * channels.size() + c];
    return channels;
}

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

const char kSessionScript[] = R"(
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "the JACK server cannot be reached")
assert(create_session(arg[1], "gate", 44100), "no session")
local t = Session:new_audio_track(2, 2, nil, 1, "gate", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(Session, "urn:tavro:hushwarden", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "Ardour does not find the plug-in")
t:add_processor_by_index(p, 0, nil, true)
t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(3000000)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(1000000)
-- No fades, so that the region plays the file as it is.
for r in t:playlist():region_list():iter() do
  r:to_audioregion():set_fade_in_active(false)
  r:to_audioregion():set_fade_out_active(false)
end
Session:save_state("", false, false, false, false, false)
print("session saved")
)";

class ArdourHost : public ::testing::Test {
protected:
    void SetUp() override {
        settings.make("hw-ardour-");
        work = settings.home / "work";
        fs::create_directories(work / "lv2");
        fs::create_directory_symlink(HW_LV2_BUNDLE_PATH, work / "lv2" / "hushwarden.lv2");
        server = "hushwarden-test-" + std::to_string(::getpid());
    }
    void TearDown() override {
        if (jackd > 0) {
            ::kill(jackd, SIGTERM);
            int status = 0;
            ::waitpid(jackd, &status, 0);
        }
        settings.remove();
    }

    bool startJack() {
        const std::string name = server;
        const char* argv[] = {"jackd", "--no-realtime", "-n", name.c_str(), "-d",   "dummy",
                              "-r",    "44100",         "-p", "1024",       nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (work / "jackd.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed = posix_spawnp(&jackd, "jackd", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            jackd = 0;
            return false;
        }
        return runCommand("timeout 20 jack_wait -w -s " + server).status == 0;
    }

    std::string environment() const {
        return "JACK_DEFAULT_SERVER=" + server + " LV2_PATH=" + quote(work / "lv2") + " ";
    }

    SettingsFolder settings;
    fs::path work;
    std::string server;
    pid_t jackd = 0;
};

}  // namespace

TEST_F(ArdourHost, ExportsTheSamplesTheRendererGives) {
#ifdef HW_SANITIZED
    GTEST_SKIP() << "Ardour cannot load a plug-in built with sanitizers; the plain build runs this";
#endif
    for (const char* tool : {"jackd", "jack_wait", "ardour7-lua", "ardour7-export"})
        ASSERT_EQ(runCommand(std::string("command -v ") + tool).status, 0) << tool << " is missing (scripts/setup.sh)";
    ASSERT_TRUE(startJack()) << "jackd with the dummy driver did not come up";

    std::ofstream(work / "session.lua") << kSessionScript;
    const fs::path session = work / "session";
    // The take: one mono file per channel, whose length the region has. On
    // a loaded machine the dummy driver's roll now and then records nothing;
    // then the session is made again, up to three times.
    fs::path take[2];
    for (int attempt = 0; attempt < 3 && (take[0].empty() || take[1].empty()); ++attempt) {
        fs::remove_all(session);
        const CommandOutput made = runCommand(environment() + "timeout 120 ardour7-lua " + quote(work / "session.lua") +
                                              " " + quote(session));
        ASSERT_NE(made.text.find("session saved"), std::string::npos) << made.text;
        take[0].clear(), take[1].clear();
        for (const auto& entry : fs::recursive_directory_iterator(session / "interchange"))
            if (entry.path().extension() == ".wav")
                take[entry.path().filename().string().find("%L") != std::string::npos ? 0 : 1] = entry.path();
    }
    ASSERT_FALSE(take[0].empty() || take[1].empty()) << "the session has no stereo take";
    const auto recorded = readWav(take[0]);
    ASSERT_EQ(recorded.size(), 1u);
    const std::size_t frames = recorded[0].size();
    ASSERT_GT(frames, 44100u);

    // Hits of decaying noise every 250 ms over a quiet tone; the first comes
    // after Ardour's click-free start of the transport.
    std::vector<std::vector<float>> input(2, std::vector<float>(frames));
    std::mt19937 random(13);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float envelope = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % 11025 == 0 && i > 0)
            envelope = 0.9f;
        envelope *= 0.9993f;
        input[0][i] = envelope * noise(random) + 0.002f * std::sin(float(i) * 0.05f);
        input[1][i] = 0.6f * envelope * noise(random);
    }
    ASSERT_TRUE(writeWav(take[0], {input[0]}) && writeWav(take[1], {input[1]}));
    ASSERT_TRUE(writeWav(work / "in.wav", input));
    fs::remove_all(session / "peaks");

    for (unsigned lookAhead : {0u, 10u}) {
        SCOPED_TRACE("look-ahead " + std::to_string(lookAhead) + " ms");
        fs::create_directories(settings.folder());
        std::ofstream(settings.file()) << "lookAhead=" << lookAhead << "\n";
        const fs::path exported = work / ("ardour-" + std::to_string(lookAhead) + ".wav");
        const fs::path rendered = work / ("render-" + std::to_string(lookAhead) + ".wav");
        const CommandOutput e = runCommand(environment() + "timeout 120 ardour7-export -b float -o " + quote(exported) +
                                           " " + quote(session) + " gate");
        ASSERT_EQ(e.status, 0) << e.text;
        const CommandOutput r = runCommand(std::string(HW_RENDER_PATH) + " -q --float --look-ahead " +
                                           std::to_string(lookAhead) + " " + quote(work / "in.wav") + " -o " +
                                           quote(rendered));
        ASSERT_EQ(r.status, 0) << r.text;

        const auto ardour = readWav(exported), ours = readWav(rendered);
        ASSERT_EQ(ardour.size(), 2u);
        ASSERT_EQ(ours.size(), 2u);
        ASSERT_EQ(ardour[0].size(), frames);
        ASSERT_EQ(ours[0].size(), frames);
        for (int c = 0; c < 2; ++c) {
            std::size_t differing = 0, signedZeros = 0, sound = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                if (bits(ardour[c][i]) == bits(ours[c][i]))
                    sound += ardour[c][i] != 0.0f;
                else if (ardour[c][i] == 0.0f && ours[c][i] == 0.0f)
                    ++signedZeros;
                else
                    ++differing;
            }
            EXPECT_EQ(differing, 0u) << "channel " << c << ": samples that differ beyond the sign of a zero";
            EXPECT_GT(sound, frames / 2) << "channel " << c << ": the gate let too little through to compare";
            EXPECT_LT(sound, frames - 1000) << "channel " << c << ": the gate never closed";
        }
    }
}
