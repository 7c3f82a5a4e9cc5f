/*
 * Swaps in a private settings folder through the environment and later undoes it. The variable
 * changes only once the file is written, and `active` marks that there is something to undo.
 */
#include "host/LookAheadSetting.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/RenderError.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kVariable = "XDG_CONFIG_HOME";
}

LookAheadSetting::LookAheadSetting(unsigned milliseconds) {
    std::error_code error;
    fs::path base = fs::absolute(fs::temp_directory_path(error), error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "hushwarden-render-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw RenderError("cannot create a settings folder in " + base.string() + " for the look-ahead time");
    folder = pattern;

    const fs::path settings = fs::path(folder) / "TavroPlugIns" / "Hushwarden";
    fs::create_directories(settings, error);
    std::ofstream file(settings / "settings.ini");
    file << "lookAhead=" << milliseconds << "\n";
    file.close();
    if (error || !file) {
        // A throwing constructor gets no destructor call, so the folder must go here.
        fs::remove_all(folder, error);
        throw RenderError("cannot write the look-ahead setting into " + folder);
    }

    // Copied because setenv may invalidate the pointer from getenv.
    if (const char* old = std::getenv(kVariable))
        previousValue = old;
    setenv(kVariable, folder.c_str(), 1);
    active = true;
}

LookAheadSetting::~LookAheadSetting() { restore(); }

void LookAheadSetting::restore() {
    if (!active)
        return;
    // A variable that was set but empty is put back as empty; one that was unset is removed.
    if (previousValue)
        setenv(kVariable, previousValue->c_str(), 1);
    else
        unsetenv(kVariable);
    std::error_code error;
    fs::remove_all(folder, error);
    active = false;
}
