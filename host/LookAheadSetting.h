// The look-ahead time for one run. The plug-in reads it from the user's
// settings file when an instance is created; the renderer points
// XDG_CONFIG_HOME at a private temporary folder holding a settings file with
// the run's time while it creates the instances, then restores the variable
// and removes the folder. The user's own setting is neither read nor changed.
#pragma once

#include <optional>
#include <string>

class LookAheadSetting {
public:
    // Creates the folder and the file and sets the variable; throws on failure.
    explicit LookAheadSetting(unsigned milliseconds);
    // Restores the variable and removes the folder, unless done already.
    ~LookAheadSetting();
    LookAheadSetting(const LookAheadSetting&) = delete;
    LookAheadSetting& operator=(const LookAheadSetting&) = delete;

    // Call once every instance of the run exists.
    void restore();

private:
    std::string folder;
    std::optional<std::string> previousValue;
    bool active = false;
};
