// Base of the plug-in's editor object, as the host interface sees it.
#pragma once

#include "core/Vst2.h"
#include "engine/Relaxed.h"

class AudioEffectX;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffectX* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // User interface thread.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parent) {
        parentWindow = parent;
        return false;
    }
    virtual void close() {}
    // Runs update when a change was posted since the last idle.
    virtual void idle() {
        if (updateFlag.load() != 0) {
            updateFlag.store(0);
            update();
        }
    }
    virtual void update() {}
    // Any thread: asks for an update at the next idle.
    virtual void postUpdate() { updateFlag.store(1); }

    bool updatePending() const { return updateFlag.load() != 0; }

protected:
    AudioEffectX* effect;
    void* parentWindow = nullptr;
    Relaxed<int> updateFlag{0};
};
