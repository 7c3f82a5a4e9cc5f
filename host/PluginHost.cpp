/*
 * Loads a VST 2 library and runs an effect from it for offline rendering. PluginLibrary finds and
 * holds the entry point; PluginInstance creates an effect through it, checks it, sets rate and
 * block size, and from then on talks to it mainly through dispatch. Calls in the other direction
 * arrive at hostCallback, which finds its instance through a pointer stored in the effect. The
 * library must outlive its instances, because their code lives in it.
 */
#include "host/PluginHost.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/EditorPicture.h"
#include "core/PluginFacts.h"
#include "core/RawValueRequest.h"
#include "host/RenderError.h"

namespace {

constexpr VstIntPtr kHostVersion = 2400;

// The instance whose effect calls back; kept in the record's field reserved
// for the host. Null while the entry point is still creating the effect.
const PluginInstance* instanceOf(AEffect* effect) {
    return effect != nullptr ? reinterpret_cast<const PluginInstance*>(effect->resvd1) : nullptr;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterAutomate:
        // Offline there is no automation lane to record into.
        return 0;
    case audioMasterGetSampleRate:
        if (const PluginInstance* instance = instanceOf(effect))
            return VstIntPtr(instance->sampleRate());
        return 0;
    case audioMasterGetBlockSize:
        if (const PluginInstance* instance = instanceOf(effect))
            return instance->maxBlockFrames();
        return 0;
    // Zero is the usual VST 2 answer for a request the host does not support.
    default:
        return 0;
    }
}

std::string fourCharText(VstInt32 id) {
    std::string text;
    // Highest byte first: 0x41424344 gives "ABCD". Unprintable bytes become '?', so the text can
    // go into an error message.
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((id >> shift) & 0xff);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// True when symbol lies in the object that handle loaded, not in one of the
// libraries it depends on.
bool definedIn(void* handle, void* symbol) {
    link_map* own = nullptr;
    link_map* found = nullptr;
    Dl_info info;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0)
        return false;
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0)
        return false;
    // The loader keeps one link_map per loaded object, so comparing the pointers is enough.
    return own == found;
}

}  // namespace

std::string defaultPluginPath() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "hushwarden.so";
    // readlink writes no terminating zero, so the length has to be passed along.
    std::string exe(buffer, std::size_t(length));
    std::size_t slash = exe.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    // A build folder holds both side by side; an installed renderer is in
    // bin/ and the library in lib/vst/ of the same prefix.
    const std::string beside = folder + "/hushwarden.so";
    const std::string installed = folder + "/../lib/vst/hushwarden.so";
    // The installed path is used if it exists and the one beside the program does not. When
    // neither exists, the path beside the program is returned.
    return access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0 ? installed : beside;
}

PluginLibrary::PluginLibrary(const std::string& path) : libraryPath(path) {
    // A bare file name means the file in the current folder, as on any other
    // command line, not a search through the system's library folders.
    std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    if (access(openPath.c_str(), F_OK) != 0)
        throw RenderError("plug-in library " + path + ": " + std::strerror(errno));
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of processing;
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw RenderError("plug-in library " + path + " does not load: " + (why != nullptr ? why : "unknown error"));
    }
    for (const char* name : {"VSTPluginMain", "main"}) {
        void* symbol = dlsym(handle, name);
        // dlsym also searches the library's dependencies, and a "main" found there would be the
        // wrong function to call.
        if (symbol != nullptr && definedIn(handle, symbol)) {
            entry = reinterpret_cast<EntryPoint>(symbol);
            break;
        }
    }
    if (entry == nullptr) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle);
        throw RenderError("plug-in library " + path + " has no VST 2 entry point (VSTPluginMain or main)");
    }
}

// Effects must be closed before this, as unloading removes the code they run.
PluginLibrary::~PluginLibrary() { dlclose(handle); }

AEffect* PluginLibrary::createEffect(audioMasterCallback host) const { return entry(host); }

PluginInstance::PluginInstance(const PluginLibrary& library, float sampleRate, int maxBlockFrames,
                               bool requireHushwarden)
    : rate(sampleRate), blockFrames(maxBlockFrames) {
    AEffect* created = library.createEffect(hostCallback);
    if (created == nullptr)
        throw RenderError("plug-in " + library.path() + " created no effect instance");
    if (created->magic != kEffectMagic)
        throw RenderError("plug-in " + library.path() + " returned something that is not a VST 2 effect");
    effect = created;
    // Set before effOpen so that a plug-in asking for the sample rate or block size while opening
    // gets an answer. The effect keeps this address, so the instance must not move.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    dispatch(effOpen);

    const char* problem = nullptr;
    if (effect->numInputs != 2 || effect->numOutputs != 2)
        problem = "is not a stereo effect (2 inputs, 2 outputs)";
    else if (effect->processReplacing == nullptr || (effect->flags & effFlagsCanReplacing) == 0)
        problem = "cannot process replacing";
    else if (requireHushwarden && effect->uniqueID != kUniqueId)
        problem = "is not Hushwarden (unique ID differs); --force uses it anyway";
    if (problem != nullptr) {
        // The message is built first because the effect's ID must not be read after effClose,
        // which ends the effect's life.
        std::string message = "plug-in " + library.path() + " (ID '" + fourCharText(effect->uniqueID) + "') " + problem;
        dispatch(effClose);
        effect = nullptr;
        throw RenderError(message);
    }
    // Sent while the effect is still suspended, before resume() can start it.
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, blockFrames);
}

PluginInstance::~PluginInstance() {
    if (effect == nullptr)
        return;
    // Processing is switched off before the effect is closed; suspend() does nothing if it was not
    // running.
    suspend();
    dispatch(effClose);
}

VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::vector<std::string> PluginInstance::programNames() {
    // The interface is asked for the current program's name, so each program is selected in turn
    // and the earlier selection is restored at the end.
    const int current = currentProgram();
    std::vector<std::string> names;
    for (int k = 0; k < programCount(); ++k) {
        selectProgram(k);
        names.push_back(currentProgramName());
    }
    selectProgram(current);
    return names;
}

float PluginInstance::parameter(int index) {
    float raw = 0.0f;
    // Asks for the raw value first; if the plug-in does not provide it, the standard parameter
    // value is returned.
    return requestRawValue(effect, index, raw) ? raw : effect->getParameter(effect, index);
}

void PluginInstance::selectProgram(int program) { dispatch(effSetProgram, 0, program); }

int PluginInstance::currentProgram() { return int(dispatch(effGetProgram)); }

std::string PluginInstance::currentProgramName() {
    // Room for more than the interface's 24 characters, in case a plug-in
    // writes past them.
    char name[256] = {};
    dispatch(effGetProgramName, 0, 0, name);
    name[sizeof name - 1] = 0;
    return name;
}

// The atomic read allows for a plug-in that changes its delay on another thread. Relaxed order
// suffices for the number itself but orders no other data.
int PluginInstance::latency() const { return __atomic_load_n(&effect->initialDelay, __ATOMIC_RELAXED); }

void PluginInstance::resume() {
    // The flag keeps repeated calls from sending the switch twice.
    if (!resumed)
        dispatch(effMainsChanged, 0, 1);
    resumed = true;
}

void PluginInstance::suspend() {
    if (resumed)
        dispatch(effMainsChanged, 0, 0);
    resumed = false;
}

bool PluginInstance::editorSize(int& width, int& height) {
    ERect* rect = nullptr;
    // The plug-in supplies the rectangle through the pointer; it is read here and not freed.
    if (dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
}

bool PluginInstance::editorDisplayTick() {
    // An answer other than 1 counts as a refusal, so a plug-in that does not know the request and
    // returns 0 gives false.
    return dispatch(effVendorSpecific, kEditorPictureTag, kEditorDisplayTick) == 1;
}

bool PluginInstance::drawEditor(EditorPicture& picture) {
    return dispatch(effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &picture) == 1;
}
