// The six operations of the script host (ScriptHookRDR2.dll), declared once.
// The host exports them under Microsoft-decorated names that encode exactly these
// Windows types; the import library maps our compiler's names onto those.
#pragma once

#include <cstdint>

// The Windows types of the host's signatures, without pulling <windows.h> into
// portable code. They match the SDK's definitions, so both may meet in one file.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
#if defined(_WIN32)
using DWORD = unsigned long;  // 32 bits on Windows, and part of the decorated name
#else
using DWORD = std::uint32_t;
#endif
using UINT64 = unsigned long long;
using BOOL = int;

void scriptRegister(HINSTANCE module, void (*entry)());
void scriptUnregister(HINSTANCE module);
void scriptWait(DWORD waitTime);
void nativeInit(UINT64 hash);
void nativePush64(UINT64 value);
UINT64* nativeCall();
