// Loading a VST 2 plug-in library and driving its instances, through the
// entry point and the AEffect record only: the renderer never links the
// plug-in's code, so whatever it shows comes from the binary it loads.
#pragma once

#include <string>
#include <vector>

#include "core/Vst2.h"

struct EditorPicture;

// The library's file beside this executable: hushwarden.so in the folder of
// /proc/self/exe.
std::string defaultPluginPath();

// A loaded plug-in library with its entry point (VSTPluginMain, or main for
// older hosts' sake). Unloaded when destroyed; instances must be gone first.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return libraryPath; }
    // Calls the entry point with the host callback; null when the plug-in
    // creates nothing.
    AEffect* createEffect(audioMasterCallback host) const;

private:
    using EntryPoint = AEffect* (*)(audioMasterCallback);
    std::string libraryPath;
    void* handle = nullptr;
    EntryPoint entry = nullptr;
};

// One effect instance, as a host's insert slot holds it: opened with a
// sample rate and a largest block size, resumed before processing and
// suspended and closed when destroyed.
class PluginInstance {
public:
    // Throws when the plug-in creates no instance or not a stereo effect that
    // can process replacing; with requireHushwarden, also when its unique ID
    // is another plug-in's.
    PluginInstance(const PluginLibrary& library, float sampleRate, int maxBlockFrames, bool requireHushwarden);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    int programCount() const { return effect->numPrograms; }
    // The names of all programs, read by selecting each in turn; the program
    // that was current is selected again afterwards.
    std::vector<std::string> programNames();
    void selectProgram(int program);
    int currentProgram();
    std::string currentProgramName();

    void setParameter(int index, float value) { effect->setParameter(effect, index, value); }
    // A parameter in its own units: the raw value the plug-in answers to
    // the raw value request (core/RawValueRequest.h), or getParameter's
    // answer from a plug-in that does not know the request.
    float parameter(int index);

    // The latency the plug-in reports, in frames (initialDelay).
    int latency() const;

    void resume();
    void suspend();
    // Two input and two output channels of `frames` samples each.
    void process(float** inputs, float** outputs, int frames) {
        effect->processReplacing(effect, inputs, outputs, frames);
    }

    // The editor window's size (effEditGetRect); false when the plug-in has
    // no editor.
    bool editorSize(int& width, int& height);
    // The editor picture requests (core/EditorPicture.h): one display tick,
    // and the window drawn into `picture`. False when the plug-in answers 0.
    bool editorDisplayTick();
    bool drawEditor(EditorPicture& picture);

    float sampleRate() const { return rate; }
    int maxBlockFrames() const { return blockFrames; }

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    AEffect* effect = nullptr;
    float rate;
    int blockFrames;
    bool resumed = false;
};
