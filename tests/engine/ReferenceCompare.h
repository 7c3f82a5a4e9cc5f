// Engine against reference, field by field and sample by sample: each
// function gives a sentence naming the first difference, or "" when the
// bits are the same.
#pragma once

#include <cstdint>
#include <string>

#include "tests/engine/GateRig.h"
#include "tests/engine/ReferenceGate.h"

std::uint32_t bitsOf(float v);

// Every running field and the sync flags; the delay ring and the history
// rings only when `everything` is set, since they are large.
std::string stateDifference(const GateEngineState& e, const RefState& r, const SyncMatrix& sync, const RefSync& rsync,
                            bool everything = true);

std::string outputDifference(const Stereo& engine, const Stereo& reference);
