// Formatting of recorded calls, shared by the tests and the scenario runner's trace.
#include "sim/call_format.h"

#include <bit>
#include <cstdio>
#include <span>
#include <string_view>

#include "sim/game_hash.h"
#include "sim/game_names.h"
#include "src/holster/game_identifiers.h"
#include "src/host/native_catalogue.h"

namespace sim {
namespace {

using Kind = offhand::NativeKind;

constexpr std::string_view otherNames[] = {
    offhand::leftHolsterCategoryName, offhand::sprintControlName, offhand::dualWieldUnlockName};

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string argument(Kind kind, std::uint64_t slot, const std::string& text) {
    const auto low = static_cast<std::uint32_t>(slot);
    const bool wide = kind == Kind::string || kind == Kind::buffer || kind == Kind::text;
    if (!wide && (slot >> 32) != 0) {
        return hex(slot);  // a 32-bit value whose slot is not zero-extended, shown whole
    }
    switch (kind) {
        case Kind::hash: {
            const std::string name = hashName(low);
            return name.starts_with("0x") ? name : hex(low) + "(" + name + ")";
        }
        case Kind::real: {
            char number[32];
            std::snprintf(number, sizeof number, "%g", std::bit_cast<float>(low));
            return number;
        }
        case Kind::boolean:
            return slot == 1 ? "true" : slot == 0 ? "false" : hex(slot);
        case Kind::string:
            return '"' + text + '"';
        case Kind::buffer:
            return "&scratch";
        case Kind::text:
            return hex(slot);
        default:
            return std::to_string(static_cast<std::int32_t>(low));
    }
}

}  // namespace

std::string hashName(std::uint32_t hash) {
    for (const auto& names : {std::span<const std::string_view>(otherNames),
                              std::span<const std::string_view>(offHandHolsterNames)}) {
        for (std::string_view name : names) {
            if (gameHash(name) == hash) {
                return std::string(name);
            }
        }
    }
    return hex(hash);
}

std::string formatCall(const HostCall& call) {
    switch (call.type) {
        case HostCall::Type::scriptRegister:
            return "scriptRegister(" + hex(reinterpret_cast<std::uintptr_t>(call.module)) + ")";
        case HostCall::Type::scriptUnregister:
            return "scriptUnregister(" + hex(reinterpret_cast<std::uintptr_t>(call.module)) + ")";
        case HostCall::Type::scriptWait:
            return "scriptWait(" + std::to_string(call.waitTime) + ")";
        case HostCall::Type::fileRead:
            return "load " + offhand::quoting::quotedText(call.bytes);
        case HostCall::Type::fileWrite:
            return "save " + offhand::quoting::quotedText(call.bytes);
        case HostCall::Type::native:
            break;
    }
    const offhand::NativeInfo* native = offhand::findNativeInfo(call.hash);
    std::string out = native != nullptr ? std::string(native->name) : "unknown " + hex(call.hash);
    out += '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const Kind kind =
            native != nullptr && i < native->params.size() ? native->params[i] : Kind::text;
        out += (i == 0 ? "" : ", ") + argument(kind, call.args[i], call.strings.at(i));
    }
    return out + ')';
}

}  // namespace sim
