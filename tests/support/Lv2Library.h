// The built LV2 plug-in as a host loads it: the bundle read through lilv (the
// reference library of the format), the binary opened by path and entered
// through lv2_descriptor, an instance with every port connected to memory of
// its own and set to the port's default.
#pragma once

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline const LV2_Descriptor* lv2Descriptor() {
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    static void* library = dlopen(HW_LV2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    static Entry entry = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor")) : nullptr;
    return entry != nullptr ? entry(0) : nullptr;
}

// The bundle as lilv reads it, loaded once per process.
struct Lv2Bundle {
    static Lv2Bundle& get() {
        static Lv2Bundle bundle;
        return bundle;
    }
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    std::vector<float> defaults;

    // The index of the port with this symbol, or -1.
    int port(const char* symbol) const {
        LilvNode* name = lilv_new_string(world, symbol);
        const LilvPort* p = lilv_plugin_get_port_by_symbol(plugin, name);
        lilv_node_free(name);
        return p != nullptr ? int(lilv_port_get_index(plugin, p)) : -1;
    }

private:
    Lv2Bundle() {
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, HW_LV2_BUNDLE_PATH "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, "urn:tavro:hushwarden");
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr)
            return;
        defaults.assign(lilv_plugin_get_num_ports(plugin), NAN);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    }
};

// Words to numbers, for lilv's state: a list that only grows.
inline LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
    static std::vector<std::string> uris;
    for (std::size_t k = 0; k < uris.size(); ++k)
        if (uris[k] == uri)
            return LV2_URID(k + 1);
    uris.push_back(uri);
    return LV2_URID(uris.size());
}
inline LV2_URID_Map uridMap = {nullptr, mapUri};

// One instance with its ports. Audio ports are connected to the caller's
// buffers by connectAudio; control ports start at their defaults.
struct Lv2Instance {
    explicit Lv2Instance(double rate, const LV2_Feature* const* features = nullptr) {
        static const LV2_Feature* const none[] = {nullptr};
        descriptor = lv2Descriptor();
        if (descriptor == nullptr)
            return;
        ports = Lv2Bundle::get().defaults;
        handle = descriptor->instantiate(descriptor, rate, HW_LV2_BUNDLE_PATH "/", features ? features : none);
        if (handle == nullptr)
            return;
        for (std::size_t p = 0; p < ports.size(); ++p)
            descriptor->connect_port(handle, uint32_t(p), &ports[p]);
        connectAudio(nullptr, nullptr, nullptr, nullptr);
        descriptor->activate(handle);
    }
    ~Lv2Instance() {
        if (handle != nullptr) {
            descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void connectAudio(float* inLeft, float* inRight, float* outLeft, float* outRight) {
        float* buffers[4] = {inLeft, inRight, outLeft, outRight};
        for (int k = 0; k < 4; ++k)
            descriptor->connect_port(handle, uint32_t(Lv2Bundle::get().port(kAudioSymbols[k])), buffers[k]);
    }
    void run(uint32_t frames) { descriptor->run(handle, frames); }
    float& control(const char* symbol) { return ports[std::size_t(Lv2Bundle::get().port(symbol))]; }

    // Sets the ports as the preset with this label says, through lilv's
    // state restore (what hosts do when the user picks a preset).
    bool applyPreset(const std::string& label) {
        Lv2Bundle& bundle = Lv2Bundle::get();
        LilvNode* presetClass = lilv_new_uri(bundle.world, LV2_PRESETS__Preset);
        LilvNodes* presets = lilv_plugin_get_related(bundle.plugin, presetClass);
        bool found = false;
        LILV_FOREACH (nodes, i, presets) {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(bundle.world, preset);
            LilvNode* labelPredicate = lilv_new_uri(bundle.world, LILV_NS_RDFS "label");
            LilvNode* name = lilv_world_get(bundle.world, preset, labelPredicate, nullptr);
            if (name != nullptr && label == lilv_node_as_string(name)) {
                LilvState* state = lilv_state_new_from_world(bundle.world, &uridMap, preset);
                if (state != nullptr) {
                    lilv_state_restore(state, nullptr, setPortValue, this, 0, nullptr);
                    lilv_state_free(state);
                    found = true;
                }
            }
            lilv_node_free(name);
            lilv_node_free(labelPredicate);
        }
        lilv_nodes_free(presets);
        lilv_node_free(presetClass);
        return found;
    }

    // Only floats: the presets give their values as such.
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
        Lv2Instance* instance = static_cast<Lv2Instance*>(self);
        const int port = Lv2Bundle::get().port(symbol);
        if (port >= 0 && size == sizeof(float) && type == mapUri(nullptr, LV2_ATOM__Float))
            instance->ports[std::size_t(port)] = *static_cast<const float*>(value);
        else
            ADD_FAILURE() << "preset value of " << symbol << " is not a float";
    }

    static constexpr const char* kAudioSymbols[4] = {"in_left", "in_right", "out_left", "out_right"};
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> ports;
};
