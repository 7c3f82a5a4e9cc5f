// Writes the LV2 bundle's description (lv2/Lv2Turtle.h) into a folder:
//   hushwarden_lv2_turtle FOLDER BINARY MINOR MICRO [UI_BINARY]
// With UI_BINARY the manifest also names the UI (lv2/Lv2UiTurtle.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lv2/Lv2Turtle.h"
#include "lv2/Lv2UiTurtle.h"

namespace {
bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "hushwarden_lv2_turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: hushwarden_lv2_turtle FOLDER BINARY MINOR MICRO [UI_BINARY]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string manifest = lv2ManifestTurtle(argv[2]);
    if (argc == 6)
        manifest += "\n" + lv2UiTurtle(argv[5]);
    const bool ok = write(folder + "/manifest.ttl", manifest) &&
                    write(folder + "/hushwarden.ttl", lv2PluginTurtle(std::atoi(argv[3]), std::atoi(argv[4]))) &&
                    write(folder + "/presets.ttl", lv2PresetsTurtle());
    return ok ? 0 : 1;
}
