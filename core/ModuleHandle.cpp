/*
 * Keeps one process-wide pointer, null until saved; relaxed order publishes only the pointer
 * itself.
 */
#include "core/ModuleHandle.h"

#include <atomic>

namespace {
std::atomic<void*> savedModule{nullptr};
}

void saveModuleHandle(void* module) { savedModule.store(module, std::memory_order_relaxed); }
void* moduleHandle() { return savedModule.load(std::memory_order_relaxed); }
