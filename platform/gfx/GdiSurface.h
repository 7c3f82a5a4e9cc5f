// Windows only: the memory device context a surface's DIB section is
// selected into, for copying between surfaces and windows with BitBlt.
#pragma once

#include <windows.h>

#include "platform/gfx/Gfx.h"

// Null for a surface without pixels.
HDC gdiSurfaceDc(const Surface& surface);
