/*
 * Keeps one skin for the whole process and blends its glow into surfaces. skinHolders counts the
 * holders: the first acquire builds the skin and publishes it through sharedSkin, the last release
 * deletes it and sets the pointer back to null. Each successful acquireEditorSkin therefore needs
 * one releaseEditorSkin, and the pointer from editorSkin must not be used after that. The glow
 * tables are computed once, at creation, so applyGlow only has to look up two factors per pixel.
 */
#include "editor/EditorSkin.h"

#include <atomic>
#include <new>

#include "core/ModuleHandle.h"
#include "editor/SkinBitmaps.h"
#include "platform/SharedLifetime.h"

void buildGlowTables(EditorSkin& s) {
    for (int x = 0; x < kGlowColumns; ++x)
        for (int y = 0; y < kGlowRows; ++y) {
            // Only red is read, so one pair of factors serves all three channels. For r = 55,
            // glowAdd is 55 and glowKeep is 200 / 255, about 0.784.
            const int r = s.glowDC.colourAt(x, y).r;
            s.glowAdd[x * kGlowRows + y] = float(r);
            s.glowKeep[x * kGlowRows + y] = float(255 - r) / 255.0f;
        }
}

namespace {

// The pointer changes only under the process lock, as the holders come and
// go. It is also read without it, by the holders while they draw; it stays
// put while any holder remains, and the release order hands them the
// finished skin.
std::atomic<EditorSkin*> sharedSkin{nullptr};
SharedLifetime skinHolders;

EditorSkin* createSkin() {
    EditorSkin* s = new (std::nothrow) EditorSkin;
    if (s == nullptr)
        return nullptr;
    // Bitmaps that fail to load stay empty; drawing them does nothing.
    void* module = moduleHandle();
    loadSkinBitmap(module, speakerPressedBitmapId, s->speakerPressedBitmap);
    loadSkinBitmap(module, speakerBitmapId, s->speakerBitmap);
    loadSkinBitmap(module, backgroundBitmapId, s->skinDC);
    loadSkinBitmap(module, levelBarBitmapId, s->levelBarBitmap);
    loadSkinBitmap(module, softFaceBitmapId, s->softFaceBitmap);
    loadSkinBitmap(module, logFaceBitmapId, s->logFaceBitmap);
    loadSkinBitmap(module, faderHandleBitmapId, s->faderHandleBitmap);
    loadSkinBitmap(module, smallHandleBitmapId, s->smallHandleBitmap);
    loadSkinBitmap(module, glowBitmapId, s->glowDC);
    s->valueFont.create(14, 5);
    s->unitFont.create(13, 4);
    // Must follow the loading of the glow bitmap, whose pixels it reads from glowDC.
    buildGlowTables(*s);
    return s;
}

}  // namespace

EditorSkin* editorSkin() { return sharedSkin.load(std::memory_order_acquire); }

int openEditorCount() { return skinHolders.users(); }

bool acquireEditorSkin() {
    // The callback runs for the first holder only; its false makes the acquire fail and leaves the
    // count unchanged.
    return skinHolders.acquire([] {
        EditorSkin* skin = createSkin();
        if (skin == nullptr)
            return false;
        sharedSkin.store(skin, std::memory_order_release);
        return true;
    });
}

void releaseEditorSkin() {
    skinHolders.release([] {
        // Relaxed is enough here, since the pointer is written only under the process lock, which
        // is held now.
        delete sharedSkin.load(std::memory_order_relaxed);
        sharedSkin.store(nullptr, std::memory_order_release);
    });
}

void applyGlow(const EditorSkin& skin, Surface& target, int left, int top) {
    for (int y = 0; y < kGlowAppliedRows; ++y) {
        // Rows and columns that fall outside the target are skipped, so the glow may overlap an
        // edge.
        if (top + y < 0 || top + y >= target.height())
            continue;
        for (int x = 0; x < kGlowAppliedColumns; ++x) {
            if (left + x < 0 || left + x >= target.width())
                continue;
            // The stride is the full table height of 18, not the 16 rows applied: x = 2, y = 3
            // reads entry 39.
            const float keep = skin.glowKeep[x * kGlowRows + y];
            const float add = skin.glowAdd[x * kGlowRows + y];
            const Colour c = target.colourAt(left + x, top + y);
            // A channel of 100 under r = 55 gives 78.4 + 55, cut to 133. Black becomes r and white
            // stays at about 255, so the sum fits the byte.
            auto blend = [keep, add](std::uint8_t v) { return std::uint8_t(int(float(v) * keep + add)); };
            target.setPixel(left + x, top + y, Colour{blend(c.r), blend(c.g), blend(c.b)});
        }
    }
}
