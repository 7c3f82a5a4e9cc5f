// A settings folder of the running test's own, named after the process and
// the test and set as XDG_CONFIG_HOME, so tests that run side by side never
// read or write each other's look-ahead setting. Made empty by make, removed
// by remove.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

struct SettingsFolder {
    void make(const char* prefix) {
        home = std::filesystem::temp_directory_path() /
               (std::string(prefix) + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    void remove() { std::filesystem::remove_all(home); }

    // The folder and file the plug-in keeps its setting in.
    std::filesystem::path folder() const { return home / "TavroPlugIns" / "Hushwarden"; }
    std::filesystem::path file() const { return folder() / "settings.ini"; }

    std::filesystem::path home;
};
