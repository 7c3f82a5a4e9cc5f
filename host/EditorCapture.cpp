/*
 * Keeps a plug-in's editor in step with the stream, then saves its picture. The constructor
 * fetches the editor size, which write() later uses for its buffer. Between the two, advance()
 * turns the running frame total into display ticks. write() fills only the temporary file, so
 * commit() has to follow it.
 */
#include "host/EditorCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/EditorPicture.h"
#include "host/PngFile.h"
#include "host/RenderError.h"

EditorCapture::EditorCapture(PluginInstance& plugged, const std::string& path, int sampleRate,
                             const std::string& pluginName)
    : instance(plugged),
      file(path),
      plugin(pluginName),
      tickFrames(std::max(1L, std::lround(double(sampleRate) * kEditorTickSeconds))) {
    if (!instance.editorSize(width, height))
        throw RenderError("--editor-png: plug-in " + plugin + " has no editor (effEditGetRect answers 0)");
}

void EditorCapture::advance(long long frames) {
    // `frames` is the total since the start, not a block's length. With a step of 5513, a total of
    // 12000 brings `sent` to 2, and repeating that total sends nothing more.
    while ((sent + 1) * tickFrames <= frames) {
        if (!instance.editorDisplayTick())
            throw RenderError("--editor-png: plug-in " + plugin +
                              " does not draw its editor without a window (its display tick answers 0); "
                              "the outputs were not written");
        ++sent;
    }
}

void EditorCapture::write() {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0);
    EditorPicture picture{VstInt32(sizeof(EditorPicture)), width, height, width, pixels.data()};
    // The plug-in may report a smaller picture, but a larger one would not fit the buffer.
    if (!instance.drawEditor(picture) || picture.width <= 0 || picture.height <= 0 || picture.width > width ||
        picture.height > height)
        throw RenderError("--editor-png: plug-in " + plugin +
                          " does not draw its editor without a window (its picture request answers 0); "
                          "the outputs were not written");
    writePng(pixels.data(), picture.width, picture.height, width, file.temporaryPath(), file.path());
}

std::string editorPicturePath(const std::string& path, int track, int tracks) {
    if (tracks == 1)
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only inside the file name and not as its first character: for track 2,
    // "a.b/ed.png" becomes "a.b/ed-2.png" and ".png" becomes ".png-2".
    const bool extension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    std::string named = path;
    const std::string number = std::to_string(track);
    const std::size_t at = extension ? dot : named.size();
    named.insert(at, number);
    named.insert(at, 1, '-');
    return named;
}
