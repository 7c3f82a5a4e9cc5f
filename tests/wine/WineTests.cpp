// Windows-side tests, run under Wine for both word sizes: the DLL beside
// this program is loaded by LoadLibrary and entered through "main" only;
// the look-ahead store, which only the editor's menu reaches, runs through
// the core linked into this program.
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/GateEffect.h"
#include "core/LookAhead.h"
#include "editor/HelpText.h"
#include "effect/GateEffectEdit.h"
#include "platform/ProcessLock.h"
#include "tests/scenarios/Scenarios.h"
#include "tests/support/RawValue.h"

namespace {

int passed = 0;
int failed = 0;

// A failed check is counted and printed but does not stop the test. A caller whose next steps need
// the checked value has to return by itself, as is done for a null instance or window.
void check(bool ok, const char* what, long long got = 0, long long expected = 0) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s (got %lld, expected %lld)\n", what, got, expected);
    }
}
// Both got and expected are evaluated twice, once to compare and once to print. Pass only
// expressions that can be repeated with the same answer, such as a query opcode or a wait on a
// finished thread, whose handle stays signalled.
#define CHECK_EQ(got, expected, what) check((got) == (expected), what, (long long)(got), (long long)(expected))

// The version the host callback reports. It is changed to 0 to provoke a refusal and must be back
// at 2400 before an instance is wanted.
VstIntPtr hostVersion = 2400;
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? hostVersion : 0;
}

const char kKeyPath[] = "Software\\TavroPlugIns\\Hushwarden";

// Removes the vendor key with all that lies beneath it, so a run also clears settings stored there
// earlier. The result is ignored because the key may not exist.
void deleteSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TavroPlugIns"); }

// Type and size come from the caller so that malformed values can be stored too. Keys created here
// get no class, unlike those made by the effect's own store.
void writeRegistryValue(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        check(false, "registry key could not be created for the test");
        return;
    }
    RegSetValueExA(key, "lookAhead", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void writeLookAheadDword(std::uint32_t ms) {
    DWORD value = ms;
    writeRegistryValue(REG_DWORD, &value, sizeof value);
}

// Answers "<missing>" for a key that cannot be opened, which keeps that case apart from a key that
// exists without a class.
std::string keyClass(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char name[64] = {};
    DWORD length = sizeof name;
    RegQueryInfoKeyA(key, name, &length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return name;
}

// The checks share one instance and build on each other: the program is switched to 1 and release
// set to 500 before the parameter texts are compared, so their order matters.
void checkRecordAndAnswers(PluginEntry entry) {
    hostVersion = 0;
    check(entry(host) == nullptr, "host version 0 gives no instance");
    hostVersion = 2400;
    AEffect* e = entry(host);
    check(e != nullptr, "main creates an instance");
    if (e == nullptr)
        return;
    CHECK_EQ(e->magic, kEffectMagic, "magic");
    CHECK_EQ(e->numPrograms, 9, "numPrograms");
    CHECK_EQ(e->numParams, 11, "numParams");
    CHECK_EQ(e->numInputs, 2, "numInputs");
    CHECK_EQ(e->numOutputs, 2, "numOutputs");
    CHECK_EQ(e->flags, effFlagsHasEditor | effFlagsHasVu | effFlagsCanMono | effFlagsCanReplacing, "flags");
    CHECK_EQ(e->uniqueID, 0x54764877, "uniqueID");
    CHECK_EQ(e->version, 1, "version");
    check(e->ioRatio == 1.0f, "ioRatio");
    check(e->processDoubleReplacing == nullptr, "no double processing");
    CHECK_EQ(e->dispatcher(e, effIdentify, 0, 0, nullptr, 0), kEffectIdentify, "effIdentify");
    CHECK_EQ(e->dispatcher(e, effGetVstVersion, 0, 0, nullptr, 0), 2, "effGetVstVersion");
    CHECK_EQ(e->dispatcher(e, effCanDo, 0, 0, (void*)"2in2out", 0), 1, "canDo 2in2out");
    CHECK_EQ(e->dispatcher(e, effCanDo, 0, 0, (void*)"sendVstEvents", 0), -1, "canDo other");
    CHECK_EQ(e->dispatcher(e, effCanBeAutomated, 3, 0, nullptr, 0), 1, "effCanBeAutomated");
    CHECK_EQ(e->dispatcher(e, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000), 1, "block size and rate");
    CHECK_EQ(e->dispatcher(e, 77, 0, 0, nullptr, 0), 0, "unknown opcode");
    char text[kVstMaxVendorStrLen] = {};
    CHECK_EQ(e->dispatcher(e, effGetEffectName, 0, 0, text, 0), 1, "effect name answer");
    check(std::strcmp(text, "Hushwarden") == 0, "effect name");
    e->dispatcher(e, effGetVendorString, 0, 0, text, 0);
    check(std::strcmp(text, "Tavro") == 0, "vendor");
    e->dispatcher(e, effGetProgramName, 0, 0, text, 0);
    check(std::strcmp(text, "Init") == 0, "program 0 name");
    e->dispatcher(e, effSetProgramName, 0, 0, (void*)"a name far longer than the record holds", 0);
    char name[kVstMaxProgNameLen + 8];
    // The buffer is filled with a marker so that a write past the permitted length shows. The 23
    // characters kept and their terminator take 24 bytes, and the byte after them must still be x.
    std::memset(name, 'x', sizeof name);
    e->dispatcher(e, effGetProgramName, 0, 0, name, 0);
    check(std::strcmp(name, "a name far longer than ") == 0 && name[kVstMaxProgNameLen] == 'x',
          "long program name cut to 23 characters");
    ERect* rect = nullptr;
    CHECK_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0), 1, "effEditGetRect");
    check(rect != nullptr && rect->right == 362 && rect->bottom == 283, "editor is 362 x 283");
    // The program number travels in the pointer-sized value argument, not in the index. After -5
    // the current program must still be 0.
    e->dispatcher(e, effSetProgram, 0, -5, nullptr, 0);
    CHECK_EQ(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0), 0, "negative program ignored");
    e->dispatcher(e, effSetProgram, 0, 1, nullptr, 0);
    check(rawValue(e, 0) == 28.0f, "program 1 threshold");
    check(e->getParameter(e, 0) == 0.028f, "getParameter answers raw / 1000");
    e->setParameter(e, 3, 0.5f);
    check(rawValue(e, 3) == 500.0f, "host value 0.5 is release 500");
    check(e->getParameter(e, 3) == 0.5f, "release 500 reads 0.5");

    // What hosts list: names, units and value texts within 8 bytes, and the
    // programs by number.
    const struct {
        VstInt32 opcode;
        VstInt32 index;
        // With 11 parameters the valid indices are 0 to 10, so index 11 must produce an empty
        // text. The buffer is filled with x beforehand, so an effect that wrote nothing would fail
        // that row.
        const char* text;
    } texts[] = {{effGetParamName, 0, "Thresh"}, {effGetParamLabel, 0, "dB"},    {effGetParamDisplay, 0, "-28"},
                 {effGetParamName, 8, "Curve"},  {effGetParamDisplay, 8, "log"}, {effGetParamDisplay, 3, "500"},
                 {effGetParamDisplay, 1, "0.1"}, {effGetParamName, 11, ""}};
    for (const auto& t : texts) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        e->dispatcher(e, t.opcode, t.index, 0, buffer, 0);
        check(std::strcmp(buffer, t.text) == 0 && buffer[kVstMaxParamStrLen] == 'x', "parameter text");
    }
    std::memset(name, 'x', sizeof name);
    CHECK_EQ(e->dispatcher(e, effGetProgramNameIndexed, 4, -1, name, 0), 1, "program 4 listed");
    check(std::strcmp(name, "Soft Gating -6 dB") == 0, "program 4 name");
    std::memset(name, 'x', sizeof name);
    CHECK_EQ(e->dispatcher(e, effGetProgramNameIndexed, 9, -1, name, 0), 0, "no program 9");
    check(name[0] == 'x', "no program 9: nothing written");

    // A session saved through getParameter, clamped to 0..1 and restored
    // into a new instance keeps fractional settings.
    AEffect* restored = entry(host);
    const struct {
        VstInt32 index;
        float value;
    } saved[] = {{0, 37.25f}, {0, 59.0f}, {7, 31.25f}, {7, 992.1875f}, {2, 600.0f}, {9, 1.0f}};
    // Values above 1 are taken as raw settings, while hosts keep the scaled form: 37.25 is saved
    // as about 0.03725 and must come back as 37.25. The comparison is exact, so scaling down and
    // up again has to round to the same float.
    for (const auto& v : saved) {
        e->setParameter(e, v.index, v.value);
        float host = e->getParameter(e, v.index);
        host = host < 0.0f ? 0.0f : host > 1.0f ? 1.0f : host;
        restored->setParameter(restored, v.index, host);
        check(rawValue(restored, v.index) == v.value, "saved, clamped and restored");
    }
    // Each instance is ended with effClose and must not be used afterwards.
    restored->dispatcher(restored, effClose, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
}

// An instance takes its look-ahead from the registry when it is created, so each value is written
// before entry is called. Settings are deleted first and last, which keeps these values out of
// other tests.
void checkLookAheadRegistry(PluginEntry entry) {
    deleteSettings();
    AEffect* e = entry(host);
    CHECK_EQ(e->initialDelay, 0, "no registry value: latency 0");
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);

    // A delay the ring cannot hold is limited to its longest, 2047 frames.
    const struct {
        std::uint32_t ms;
        // Zero means that no sample rate is sent, so the instance keeps its initial one; 441
        // frames for 10 ms corresponds to 44100 Hz.
        float rate;
        VstInt32 latency;
    } rows[] = {{10, 0, 441}, {7, 0, 308}, {5, 48000, 240}, {10, 96000, 960}, {47, 0, 2047}, {10, 384000, 2047}};
    // Latency is time multiplied by rate with the fraction dropped: 7 ms at 44100 Hz is 308.7
    // frames, giving 308. For 47 ms the product is 2072.7, so the limit of 2047 applies.
    for (auto r : rows) {
        writeLookAheadDword(r.ms);
        e = entry(host);
        if (r.rate != 0)
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, r.rate);
        CHECK_EQ(e->initialDelay, r.latency, "latency from the registry value");
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    }

    // Read as a little-endian number these bytes would be 10, yet the latency must stay 0 because
    // the value is not four bytes long.
    const unsigned char shortValue[2] = {10, 0};
    deleteSettings();
    writeRegistryValue(REG_BINARY, shortValue, sizeof shortValue);
    e = entry(host);
    CHECK_EQ(e->initialDelay, 0, "a two-byte value is no time");
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);

    // The store, as the look-ahead menu does it, creates the keys with
    // their class and writes a REG_DWORD.
    deleteSettings();
    AEffect* edited = createGateEffect(host);
    // The instance was built by the core linked into this program, so the cast reaches the same
    // class that chooseLookAhead is compiled from. An instance from the DLL must not be cast this
    // way.
    GateEffect* gate = static_cast<GateEffect*>(AudioEffectX::fromAEffect(edited));
    edited->dispatcher(edited, effSetSampleRate, 0, 0, nullptr, 48000);
    gate->chooseLookAhead(5);
    CHECK_EQ(edited->initialDelay, 240, "5 ms at 48 kHz");
    HKEY key = nullptr;
    // Size passes in the room available and comes back as the number of bytes stored. Type and
    // value start at 0, so a key that could not be opened fails the checks on them.
    DWORD type = 0, value = 0, size = sizeof value;
    bool opened = RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS;
    check(opened, "store created the key");
    if (opened) {
        RegQueryValueExA(key, "lookAhead", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    CHECK_EQ(type, REG_DWORD, "stored as REG_DWORD");
    CHECK_EQ(size, 4, "four bytes");
    CHECK_EQ(value, 5, "stored value");
    // Windows sets a key's class only when the key is created. The deletion before the store is
    // therefore needed, since keys left by writeRegistryValue would keep having none.
    check(keyClass("Software\\TavroPlugIns") == "tvp", "vendor key class is tvp");
    check(keyClass(kKeyPath) == "tvp", "product key class is tvp");
    edited->dispatcher(edited, effClose, 0, 0, nullptr, 0);

    e = entry(host);
    // No rate is sent to this instance, so 5 ms at 44100 Hz is 220.5 frames, cut to 220, rather
    // than the 240 seen at 48 kHz.
    CHECK_EQ(e->initialDelay, 220, "the DLL's next instance reads the stored 5 ms");
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    deleteSettings();
}

// An expected line holds 16 hex digits, one separator and the scenario name, which may contain
// spaces. If the file cannot be read the map stays empty, and the first check fails along with
// every scenario.
void compareScenarios(PluginEntry entry, const char* expectedPath) {
    std::map<std::string, std::string> expected;
    if (FILE* f = std::fopen(expectedPath, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            std::string s(line);
            // Carriage returns are stripped as well as newlines, as one left at the end would
            // become part of the name and prevent a match.
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            if (s.size() > 17)
                expected[s.substr(17)] = s.substr(0, 16);
        }
        std::fclose(f);
    }
    check(!expected.empty(), "Linux checksums were read");
    // The registry writer is handed over so that scenarios can set a look-ahead time, which is why
    // the settings are deleted after the loop.
    for (const ScenarioResult& r : runScenarios(entry, writeLookAheadDword)) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, r.checksum);
        // The name is looked up with count first, because indexing a map with an absent name would
        // insert an empty entry. Zero padding to 16 digits makes comparing text the same as
        // comparing numbers.
        const bool same = expected.count(r.name) != 0 && expected[r.name] == hex;
        if (!same)
            std::printf("scenario \"%s\": %s here, %s on Linux\n", r.name.c_str(), hex,
                        expected.count(r.name) ? expected[r.name].c_str() : "none");
        check(same, "scenario output bits equal the Linux library's");
    }
    deleteSettings();
}

// The help window's text width as Win32 makes it: the client area of a
// 360-pixel outer window with a caption, a fixed frame and a vertical
// scroll bar, less 4 on each side; and the manual wrapped there by
// DrawText in the help font breaks only at its own line ends, so every
// band lies on its mark's line with GDI too.
void checkHelpLayout() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HWHelpLayoutProbe";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(WS_EX_APPWINDOW, wc.lpszClassName, "probe",
                             WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VSCROLL, CW_USEDEFAULT, CW_USEDEFAULT, 360,
                             484, nullptr, nullptr, wc.hInstance, nullptr);
    check(w != nullptr, "help layout probe window");
    if (w == nullptr)
        return;
    RECT client{};
    GetClientRect(w, &client);
    CHECK_EQ(client.right - client.left, 337, "help window client width");
    HDC dc = GetDC(w);
    HFONT font = CreateFontA(14, 5, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    for (const HelpBlock& block : helpBlocks) {
        // The 337 client pixels less 4 on each side leave 329 for the text. Height starts at 0 and
        // is filled in by the measurement.
        RECT r{0, 0, client.right - client.left - 8, 0};
        // DT_CALCRECT only measures: it sets the bottom of the rectangle to the wrapped height and
        // draws nothing.
        DrawTextA(dc, block.text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
        long lines = 1;
        for (const char* p = block.text; *p != '\0'; ++p)
            lines += *p == '\n' ? 1 : 0;
        // The positive font height of 14 is the full line height, so a block with two newlines
        // must measure 42, or three lines. An extra wrap would make it 56 and the quotient 4.
        CHECK_EQ(r.bottom / 14, lines, "help block wrapped by GDI keeps its own lines");
    }
    // The font has to be deselected before it can be deleted, and the window destroyed before its
    // class can be unregistered.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(w, dc);
    DestroyWindow(w);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

// The process lock as the Windows builds make it (a slim reader/writer lock
// made re-entrant): a thread that holds it may take it again, another
// thread waits until the last of the holder's guards is gone, and counting
// under it from four threads loses nothing.
volatile LONG lockEntered = 0;
// A plain int, so only the process lock keeps additions from different threads from overwriting
// each other.
int lockedCount = 0;

// The flag is set only after both guards are taken, so a 1 proves that this thread got the lock
// and could re-enter it.
DWORD WINAPI takeTheLock(LPVOID) {
    ProcessLock outer;
    ProcessLock inner;
    InterlockedExchange(&lockEntered, 1);
    return 0;
}

DWORD WINAPI countUnderTheLock(LPVOID) {
    for (int k = 0; k < 20000; ++k) {
        // Both guards end with each pass, so the lock is released 20000 times per thread and the
        // others can get in between additions.
        ProcessLock lock;
        ProcessLock again;
        lockedCount = lockedCount + 1;
    }
    return 0;
}

void checkProcessLock() {
    HANDLE other = nullptr;
    {
        ProcessLock outer;
        {
            ProcessLock inner;  // re-entered on the same thread: no wait
            other = CreateThread(nullptr, 0, takeTheLock, nullptr, 0, nullptr);
            check(other != nullptr, "a second thread for the process lock");
            // Gives the new thread time to start and reach the lock; without the pause, a flag
            // still at 0 would say little.
            Sleep(100);
            // Exchanging 0 for 0 changes nothing and serves as an atomic read of the flag.
            CHECK_EQ(InterlockedCompareExchange(&lockEntered, 0, 0), 0,
                     "another thread waits while the lock is held twice");
        }
        // The inner guard is gone but the outer remains. A lock that let go at the first release
        // would let the other thread in during this pause.
        Sleep(100);
        CHECK_EQ(InterlockedCompareExchange(&lockEntered, 0, 0), 0, "and while it is still held once");
    }
    if (other != nullptr) {
        // This wait must come after the block above, because the thread cannot finish while the
        // outer guard lives. The time limit turns a deadlock into a failed check.
        CHECK_EQ(WaitForSingleObject(other, 5000), WAIT_OBJECT_0, "the other thread gets the lock once it is free");
        CloseHandle(other);
    }
    CHECK_EQ(lockEntered, 1, "the other thread held the lock");

    HANDLE counters[4];
    for (HANDLE& h : counters)
        h = CreateThread(nullptr, 0, countUnderTheLock, nullptr, 0, nullptr);
    // TRUE waits for all four threads, so the total of 80000 is read only once the adding is over.
    CHECK_EQ(WaitForMultipleObjects(4, counters, TRUE, 20000), WAIT_OBJECT_0, "four counting threads finish");
    for (HANDLE h : counters)
        CloseHandle(h);
    CHECK_EQ(lockedCount, 4 * 20000, "counting under the process lock loses nothing");
}

}  // namespace

int main(int argc, char** argv) {
    HMODULE library = LoadLibraryA("hushwarden.dll");
    check(library != nullptr, "LoadLibrary hushwarden.dll");
    if (library == nullptr) {
        std::printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }
    auto entry = reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(library, "main")));
    check(entry != nullptr, "GetProcAddress main");
    check(GetProcAddress(library, "VSTPluginMain") == nullptr, "main is the only entry name");
    if (entry != nullptr) {
        checkRecordAndAnswers(entry);
        checkLookAheadRegistry(entry);
        checkHelpLayout();
        checkProcessLock();
        // The optional argument is the path of the Linux checksum file. Without it the scenarios
        // are not run.
        if (argc > 1)
            compareScenarios(entry, argv[1]);
    }
    // The entry pointer and the instances made through it use code inside the library, so it is
    // unloaded only after the last test.
    FreeLibrary(library);
    std::printf("%d-bit: %d passed, %d failed\n", int(sizeof(void*) * 8), passed, failed);
    return failed == 0 ? 0 : 1;
}
