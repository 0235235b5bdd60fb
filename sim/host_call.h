// One call that the plug-in made of the script host, as the game double recorded it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace sim {

using ResultSlots = std::array<UINT64, 3>;

struct HostCall {
    enum class Type { scriptRegister, scriptUnregister, scriptWait, native };
    Type type = Type::native;
    HINSTANCE module = nullptr;  // registration calls
    std::uint32_t waitTime = 0;  // scriptWait
    std::uint64_t hash = 0;      // natives
    std::vector<std::uint64_t> args;
    std::vector<std::string> strings;  // the text behind each string argument, read at call time

    bool isNative(std::uint64_t nativeHash) const {
        return type == Type::native && hash == nativeHash;
    }
};

}  // namespace sim
