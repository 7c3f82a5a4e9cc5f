// The built Linux library as a host sees it: loaded by path, entered by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/Vst2.h"

namespace {

// Answers only the version query, with 2400, and returns 0 for every other opcode, so instances
// have to work with a host that offers nothing else.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

using Entry = AEffect* (*)(audioMasterCallback);

}  // namespace

TEST(PluginLibrary, BothEntryNamesCreateWorkingInstances) {
    // RTLD_NOW resolves the library's symbols here, so one that cannot be found fails the load
    // with a dlerror text and not at a later call.
    void* library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"VSTPluginMain", "main"}) {
        // The lookup goes through the library's own handle, so "main" does not resolve to the test
        // program's main.
        auto entry = reinterpret_cast<Entry>(dlsym(library, name));
        ASSERT_NE(entry, nullptr) << name << " is not exported";
        AEffect* e = entry(host);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_EQ(e->uniqueID, fourCharCode('T', 'v', 'H', 'w'));
        EXPECT_EQ(e->dispatcher(e, effIdentify, 0, 0, nullptr, 0), kEffectIdentify);
        char vendor[kVstMaxVendorStrLen] = {};
        EXPECT_EQ(e->dispatcher(e, effGetVendorString, 0, 0, vendor, 0), 1);
        EXPECT_STREQ(vendor, "Tavro");
        // Each entry name gets an instance of its own, closed before dlclose because the
        // dispatcher's code lives in the library.
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    }
    dlclose(library);
}

TEST(PluginLibrary, ExportsOnlyTheEntryPoints) {
    std::string command = std::string("nm -D --defined-only '") + HW_PLUGIN_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[400];
        // Each width is one less than its buffer, leaving room for the terminating zero.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            exported.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(exported, (std::set<std::string>{"VSTPluginMain", "main"}));
}
