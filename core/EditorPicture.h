// The editor's picture for an offline host, asked for through the VST 2
// interface itself, so that what the host shows is what the loaded binary
// draws. Declarations only: hushwarden-render includes this header and links
// none of the plug-in's code.
//
// The requests travel as effVendorSpecific with index kEditorPictureTag and
// one of the sub-commands below as value. Any other index, any other value
// and any other ptr than the sub-command expects answer 0 and change
// nothing, as every opcode outside the host-interface table does; so a host
// that sends effVendorSpecific for its own purposes sees no difference.
//
//   kEditorDisplayTick, ptr null: advances the wave view one column exactly
//     as the open editor's 125 ms display tick does (a live column from
//     viewPeaks and gateGain, viewPeaks cleared). Answers 1; 0 when the
//     off-screen editor cannot be made.
//   kEditorDrawPicture, ptr an EditorPicture: draws the whole editor window
//     into the caller's pixels. Answers 1 and sets width and height to the
//     picture's size (the editor rectangle, effEditGetRect); 0, writing
//     nothing, when ptr is null, size is not sizeof(EditorPicture), the
//     pixels are missing or the buffer is smaller than the picture.
//
// The effect keeps an off-screen editor for these requests: the editor's
// surfaces on a window that exists only in memory, made on the first request
// and freed with the effect. Both run on the caller's thread between blocks,
// never on the audio thread, and never while a host's editor window of the
// same instance is open.
#pragma once

#include <cstdint>

#include "core/PluginFacts.h"
#include "core/Vst2.h"

// The requests carry the plug-in's own unique id, as vendor requests do.
constexpr VstInt32 kEditorPictureTag = kUniqueId;

constexpr VstIntPtr kEditorDisplayTick = 1;
constexpr VstIntPtr kEditorDrawPicture = 2;

// The pace of an open editor's display tick; hosts that draw the editor
// offline send kEditorDisplayTick after every round(rate x 0.125) frames.
constexpr double kEditorTickSeconds = 0.125;

struct EditorPicture {
    VstInt32 size;          // sizeof(EditorPicture), set by the caller
    VstInt32 width;         // in: the buffer's width in pixels; out: the picture's
    VstInt32 height;        // in: the buffer's rows; out: the picture's
    VstInt32 stride;        // pixels from the start of one row to the next, at least width
    std::uint32_t* pixels;  // 0x00RRGGBB words, the top row first
};
