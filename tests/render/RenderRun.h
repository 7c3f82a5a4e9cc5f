// Helpers for the renderer's end-to-end tests: a private folder per test,
// small audio files written and read through libsndfile, and runs of the
// built hushwarden-render binary with its exit status and output captured.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Passing it to posix_spawn lets a test's setenv
// reach the renderer.
extern char** environ;

namespace fs = std::filesystem;

// The format is libsndfile's container and sample type combined, used for writing and filled in on
// reading.
struct Audio {
    int channels = 2;
    int sampleRate = 44100;
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> samples;  // interleaved

    // 88200 stereo samples are 44100 frames; channels must not be 0.
    long long frames() const { return (long long)samples.size() / channels; }
    // No bounds check: tests compare the frame count first. Frame 3, channel 1 of a stereo file is
    // sample 7.
    float at(long long frame, int channel) const { return samples[std::size_t(frame * channels + channel)]; }
};

inline Audio silence(long long frames, int channels = 2, int sampleRate = 44100) {
    Audio a;
    a.channels = channels;
    a.sampleRate = sampleRate;
    a.samples.assign(std::size_t(frames * channels), 0.0f);
    return a;
}

// Returns void because the ASSERT macros leave the function with a plain return; the calling test
// goes on after such a failure.
inline void writeAudio(const fs::path& path, const Audio& audio) {
    SF_INFO info{};
    // For writing, libsndfile needs these three fields set before the file is opened.
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(file, audio.samples.data(), audio.frames()), audio.frames());
    sf_close(file);
}

// ASSERT cannot be used in a function that returns a value, so a failed open is recorded and gives
// an Audio with no frames.
inline Audio readAudio(const fs::path& path) {
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr)
        return audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize(std::size_t(info.frames * info.channels));
    sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

// A status of -1 means that the renderer could not be started.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable string.
        std::string base = (fs::temp_directory_path() / "hw-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        root = base;
        dir = root / "files";
        fs::create_directories(dir);
    }

    void TearDown() override { fs::remove_all(root); }

    // Runs the renderer with the test's plug-in library, inside the files
    // folder, and waits for it.
    RunResult render(std::vector<std::string> args, bool withPlugin = true) {
        // Each insert goes to the front, so the pairs are added backwards: the result is program,
        // --plugin, library, then the test's arguments.
        if (withPlugin) {
            args.insert(args.begin(), HW_PLUGIN_PATH);
            args.insert(args.begin(), "--plugin");
        }
        args.insert(args.begin(), HW_RENDER_PATH);
        // The pointers lead into the strings of args, which must not change from here until the
        // spawn.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // The captures lie outside the files folder, so files() does not list them.
        const fs::path out = root / "stdout.txt";
        const fs::path err = root / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Changes the folder in the child alone; the test process keeps its own.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        RunResult result;
        if (posix_spawn(&pid, HW_RENDER_PATH, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A run killed by a signal reports 128 plus its number, as shells do: signal 11 gives
            // 139.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in the files folder, sorted: what a run left behind.
    std::vector<std::string> files() const {
        // Directory order is unspecified, so without the sort equal folders could compare unequal.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path dir;
};
