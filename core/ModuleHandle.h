// The plug-in library's module handle, kept for loading resources and
// registering window classes (null where the platform has none).
#pragma once

void saveModuleHandle(void* module);
void* moduleHandle();
