// The plug-in's entry points: the DLL entry that Windows calls and the script that the host runs.
#pragma once

#include "src/host/host_api.h"

namespace offhand {
void scriptMain();
}

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
