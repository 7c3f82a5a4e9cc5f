/*
 * Saves and restores the instance's gate number through the host's state functions. mapStateUrids
 * turns the key and the value type into the host's numbers at instantiation, and save and restore
 * take them from the instance later. Without a mapping both callbacks return before they touch the
 * state.
 */
#include "lv2/Lv2State.h"

#include <cstring>

#include <lv2/atom/atom.h>

namespace {

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    Lv2PluginInstance* instance = static_cast<Lv2PluginInstance*>(handle);
    if (instance == nullptr || store == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    // Testing the key alone is enough, because mapStateUrids sets both numbers or leaves both
    // zero.
    if (instance->urids.gateNumberKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    // The store copies the value before it returns.
    const float number = instance->gate.heldGateNumber();
    return store(state, instance->urids.gateNumberKey, &number, sizeof number, instance->urids.atomFloat,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    Lv2PluginInstance* instance = static_cast<Lv2PluginInstance*>(handle);
    if (instance == nullptr || retrieve == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    if (instance->urids.gateNumberKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* value = retrieve(state, instance->urids.gateNumberKey, &size, &type, &flags);
    // A state without the key (an older one, or another host's) changes nothing.
    if (value == nullptr)
        return LV2_STATE_SUCCESS;
    // Checked before the copy, which reads exactly one float from the host's memory.
    if (type != instance->urids.atomFloat || size != sizeof(float))
        return LV2_STATE_ERR_BAD_TYPE;
    float number;
    std::memcpy(&number, value, sizeof number);
    // The gate may keep its present number when its port names one; that still counts as success.
    instance->gate.restoreGateNumber(number);
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface stateInterface = {save, restore};

}  // namespace

Lv2StateUrids mapStateUrids(const LV2_Feature* const* features) {
    Lv2StateUrids urids;
    // The feature list ends with a null pointer, and a null list maps nothing. The first usable
    // map feature ends the search.
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI == nullptr || std::strcmp((*f)->URI, LV2_URID__map) != 0 || (*f)->data == nullptr)
            continue;
        const LV2_URID_Map* map = static_cast<const LV2_URID_Map*>((*f)->data);
        if (map->map == nullptr)
            continue;
        urids.gateNumberKey = map->map(map->handle, kLv2GateNumberKey);
        urids.atomFloat = map->map(map->handle, LV2_ATOM__Float);
        // If either number is missing, both are dropped, so that no value is stored under an
        // unmapped type.
        if (urids.gateNumberKey == 0 || urids.atomFloat == 0)
            urids = Lv2StateUrids{};
        break;
    }
    return urids;
}

const LV2_State_Interface* lv2StateInterface() { return &stateInterface; }
