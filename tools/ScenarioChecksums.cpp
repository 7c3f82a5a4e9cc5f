// Prints the scenario checksums of a Linux plug-in library, one
// "checksum name" line each, for comparison with the Windows DLLs.
#include <dlfcn.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/scenarios/Scenarios.h"

namespace {
// A global because writeLookAhead goes to runScenarios as a callback that takes only the
// milliseconds; main must fill it in first.
std::string settingsFile;

void writeLookAhead(std::uint32_t ms) {
    // Mode "w" empties the file, so each call leaves just its own line.
    FILE* f = std::fopen(settingsFile.c_str(), "w");
    if (f == nullptr) {
        std::perror(settingsFile.c_str());
        std::exit(1);
    }
    std::fprintf(f, "lookAhead=%u\n", unsigned(ms));
    std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/hw-scenarios-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    std::string config = std::string(folder) + "/TavroPlugIns/Hushwarden";
    std::system(("mkdir -p '" + config + "'").c_str());
    settingsFile = config + "/settings.ini";
    // Set before the library loads, so that its code already sees the temporary folder as the
    // configuration home.
    setenv("XDG_CONFIG_HOME", folder, 1);

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<PluginEntry>(dlsym(library, "main"));
    if (entry == nullptr)
        return 1;
    // Checksums are padded to 16 hex digits: 0x1f prints as 000000000000001f.
    for (const ScenarioResult& r : runScenarios(entry, writeLookAhead))
        std::printf("%016" PRIx64 " %s\n", r.checksum, r.name.c_str());
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    return 0;
}
