// One call that the plug-in made of the script host, as the game double recorded it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "src/host/host_api.h"
#include "src/host/native_call.h"

namespace sim {

using ResultSlots = std::array<UINT64, 3>;

// A native call (its hash, slots, strings and answer) and the host's other doings around it.
struct HostCall : offhand::NativeCall {
    // fileRead and fileWrite are the plug-in's loads and saves of the state file, recorded
    // where the platform shows them (see state_file_watch.h).
    enum class Type { scriptRegister, scriptUnregister, scriptWait, native, fileRead, fileWrite };
    Type type = Type::native;
    HINSTANCE module = nullptr;  // registration calls
    HINSTANCE script = nullptr;  // the module whose script made the call; null outside scripts
    std::uint32_t waitTime = 0;  // scriptWait
    std::string bytes;           // fileRead: the bytes read; fileWrite: the bytes written

    bool isNative(std::uint64_t nativeHash) const {
        return type == Type::native && hash == nativeHash;
    }
};

}  // namespace sim
