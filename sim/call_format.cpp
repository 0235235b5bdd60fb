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

// The names hashName tries before the off-hand holster names.
constexpr std::string_view otherNames[] = {
    offhand::leftHolsterCategoryName, offhand::sprintControlName, offhand::dualWieldUnlockName};

std::string hex(std::uint64_t value) {
    // The longest result is "0x" with sixteen digits and the terminator, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Only text slots use the text argument; the other forms are shown from the slot's bits. The fit
// test must come before the switch, because most cases look at the low 32 bits and would hide
// stray high bits.
std::string argument(offhand::ValueForm form, std::uint64_t slot, const std::string& text) {
    using Form = offhand::ValueForm;
    const auto low = static_cast<std::uint32_t>(slot);
    if (!offhand::slotFits(form, slot)) {
        return hex(slot);  // a value its slot does not hold (not zero-extended), shown whole
    }
    switch (form) {
        case Form::hash32: {
            const std::string name = hashName(low);
            // hashName falls back to hex for an unknown hash, so a result starting with "0x" is
            // returned alone and the number is not printed twice.
            return name.starts_with("0x") ? name : hex(low) + "(" + name + ")";
        }
        case Form::real: {
            char number[32];
            // The shortest usual form, so 1.0f prints as 1 and 0.5f as 0.5.
            std::snprintf(number, sizeof number, "%g", std::bit_cast<float>(low));
            return number;
        }
        case Form::flag:
            return slot == 1 ? "true" : "false";
        case Form::text:
            return '"' + text + '"';
        case Form::buffer:
            return "&scratch";
        case Form::signed32:
            return std::to_string(static_cast<std::int32_t>(low));
        default:
            return hex(slot);
    }
}

}  // namespace

// Hashes each candidate until one matches, so the first match in list order wins.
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
    // Null for a hash the catalogue does not hold. The call is still printed, as "unknown" with
    // its hash, and its slots follow like those of a known native.
    const offhand::NativeInfo* native = offhand::findNativeInfo(call.hash);
    std::string out = native != nullptr ? std::string(native->name) : "unknown " + hex(call.hash);
    out += '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const offhand::ValueForm form =
            offhand::argumentForm(offhand::kindOfSlot(offhand::paramsOf(native), i));
        // The call must carry one string entry per argument, even for slots that are not text:
        // at() throws if the list is shorter.
        out += (i == 0 ? "" : ", ") + argument(form, call.args[i], call.strings.at(i));
    }
    return out + ')';
}

}  // namespace sim
