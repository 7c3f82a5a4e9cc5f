// Ctrl-C and termination requests during a run: the render loop stops at the
// next block and fails like any other error, so no temporary file remains.
#pragma once

// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void catchInterrupts();
// True once one of them has arrived.
bool interrupted();
