#include "editor/OffscreenEditor.h"

#include <new>

#include "core/EditorPicture.h"
#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorRender.h"
#include "editor/EditorSkin.h"
#include "editor/GateEditor.h"
#include "editor/WaveView.h"

using namespace geometry;

OffscreenEditor::OffscreenEditor(GateEffect& effect) : effect(effect), window(kWindowWidth, kWindowHeight) {
    state.window = &window;
}

OffscreenEditor* OffscreenEditor::create(GateEffect& effect) {
    if (!acquireEditorSkin())
        return nullptr;
    OffscreenEditor* editor = new (std::nothrow) OffscreenEditor(effect);
    if (editor == nullptr) {
        releaseEditorSkin();
        return nullptr;
    }
    if (!editor->window.surface.valid() || !createSurfaces(editor->state, *editorSkin())) {
        delete editor;
        return nullptr;
    }
    // As an editor's open ends: the layers from the stored columns, so the
    // ticks scroll the picture the effect already holds.
    redrawWave(effect, editor->state);
    if (const GateEditor* open = static_cast<const GateEditor*>(effect.getEditor()))
        editor->seenWaveChanges = open->waveChanges();
    return editor;
}

OffscreenEditor::~OffscreenEditor() {
    releaseEditorState(state);
    releaseEditorSkin();
}

// An open editor of the same instance is the one clock of the wave view:
// while it is open the requested ticks append nothing (two clocks would
// append every column twice), and after it has changed the column store
// the off-screen layers are drawn afresh from it before the next tick.
void OffscreenEditor::tick() {
    const GateEditor* open = static_cast<const GateEditor*>(effect.getEditor());
    if (open != nullptr) {
        if (open->isOpen())
            return;
        if (open->waveChanges() != seenWaveChanges) {
            seenWaveChanges = open->waveChanges();
            redrawWave(effect, state);
        }
    }
    displayTick(effect, state);
}

bool OffscreenEditor::draw(EditorPicture& p) {
    if (p.pixels == nullptr || p.width < kWindowWidth || p.height < kWindowHeight || p.stride < p.width)
        return false;
    Surface picture;
    if (!renderEditorImage(effect, picture))
        return false;
    for (int y = 0; y < kWindowHeight; ++y) {
        const std::uint32_t* from = picture.row(y);
        std::uint32_t* to = p.pixels + std::intptr_t(y) * p.stride;
        for (int x = 0; x < kWindowWidth; ++x)
            to[x] = from[x];
    }
    p.width = kWindowWidth;
    p.height = kWindowHeight;
    return true;
}

VstIntPtr editorPictureRequest(GateEffect& effect, OffscreenEditor*& offscreen, VstIntPtr command, void* ptr) {
    EditorPicture* picture = static_cast<EditorPicture*>(ptr);
    if (command == kEditorDisplayTick) {
        if (ptr != nullptr)
            return 0;
    } else if (command == kEditorDrawPicture) {
        if (picture == nullptr || picture->size != VstInt32(sizeof(EditorPicture)))
            return 0;
    } else {
        return 0;
    }
    if (offscreen == nullptr)
        offscreen = OffscreenEditor::create(effect);
    if (offscreen == nullptr)
        return 0;
    if (command == kEditorDisplayTick) {
        offscreen->tick();
        return 1;
    }
    return offscreen->draw(*picture) ? 1 : 0;
}
