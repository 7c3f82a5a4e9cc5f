#include "lv2/Lv2UiTurtle.h"

#include "lv2/Lv2Ports.h"

// The editor embeds itself in the host's window (ui:parent) and reaches the
// running instance for its wave view, gate state and listen button
// (instance-access): a host without either gets no UI. It tells its size
// where the host can take it (ui:resize), lets the host drive it
// (ui:idleInterface, also its extension data) and has one size only.
std::string lv2UiTurtle(const std::string& binaryName) {
    std::string out =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    out += "<" + std::string(kLv2Uri) + ">\n    ui:ui <" + kLv2UiUri + "> .\n\n";
    out += "<" + std::string(kLv2UiUri) + ">\n    a ui:X11UI ;\n    ui:binary <" + binaryName + "> ;\n";
    out += "    lv2:requiredFeature ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n";
    out += "    lv2:optionalFeature ui:resize , ui:idleInterface , ui:noUserResize ;\n";
    out += "    lv2:extensionData ui:idleInterface .\n";
    return out;
}
