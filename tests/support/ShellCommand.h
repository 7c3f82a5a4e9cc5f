// A shell command run to its end, for the tests that drive outside tools:
// its exit status and its output with standard error mixed in.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

struct CommandOutput {
    int status;  // the exit status, or -1 when the command did not exit
    std::string text;
};

inline CommandOutput runCommand(const std::string& command) {
    CommandOutput out{-1, ""};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A path as one shell word.
inline std::string quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
