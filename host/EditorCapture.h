// --editor-png: the editor window of a track's instance at the end of the
// run, drawn by the loaded plug-in binary itself through the interface
// (core/EditorPicture.h), so the picture is what that binary shows.
//
// An open editor advances its wave view on a 125 ms timer; offline the run
// sends the same display tick after every round(rate x 0.125) frames of the
// stream, counted from its start across blocks. A tick goes to the plug-in
// between blocks, after the block that reaches its frame, so the blocks
// themselves (and with them the output bits) stay as they are without the
// option; a block longer than a tick carries more than one, and the later
// ones show the silence an editor would show between two blocks.
#pragma once

#include <string>

#include "host/PendingFile.h"
#include "host/PluginHost.h"

class EditorCapture {
public:
    // Checks that the plug-in has an editor and makes the pending file;
    // `plugin` names the plug-in in error messages.
    EditorCapture(PluginInstance& instance, const std::string& path, int sampleRate, const std::string& plugin);

    // Sends every tick due once the first `frames` frames are processed.
    void advance(long long frames);
    // Asks for the picture and writes it as PNG into the pending file.
    void write();
    void commit() { file.commit(); }

    const std::string& path() const { return file.path(); }
    long long ticks() const { return sent; }

private:
    PluginInstance& instance;
    PendingFile file;
    std::string plugin;
    long long tickFrames;
    long long sent = 0;
    int width = 0;
    int height = 0;
};

// The picture file of track `track` (1 for the first) of `tracks`: the name
// as given for a single track, else with "-N" before the extension.
std::string editorPicturePath(const std::string& path, int track, int tracks);
