// Keeps the library that holds this code loaded until the process ends: for
// a thread of ours that is left running past the last instance (blocked in
// a call into the host, or in a connection attempt to a display that does
// not answer), whose code must still be there when it wakes.
#pragma once

namespace x11 {

void keepLibraryLoaded();

}  // namespace x11
