// The X11 window services (the platform's own in the Linux library) and
// what tests may ask of the backend behind them.
#pragma once

#include "platform/WindowServices.h"

namespace x11 {

WindowServices& x11WindowServices();

struct State {
    bool connected;  // the plug-in's own connection is open
    int windows;     // windows of ours, parts (list boxes, popups, bars) included
    long errors;     // X errors that arrived on the connection and were dropped
};
State state();

}  // namespace x11
