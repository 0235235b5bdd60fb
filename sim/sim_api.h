// Export marker of the game double's control functions, for when it is built as the host DLL.
#pragma once

#if defined(_WIN32) && defined(SIM_BUILDING_DLL)
#define SIM_API __declspec(dllexport)
#elif defined(_WIN32) && defined(SIM_USING_DLL)
#define SIM_API __declspec(dllimport)
#else
#define SIM_API
#endif
