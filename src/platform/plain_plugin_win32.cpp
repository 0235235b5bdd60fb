// The plain plug-in beside the recorder on Windows: each module loaded in the process is looked
// at, through KERNEL32 alone, for the version resource that the plain DLL carries.
#include <windows.h>
// Its K32 names, which KERNEL32 exports: no import of PSAPI.dll.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "src/platform/plain_plugin.h"

namespace offhand::platform {
namespace {

// The value that the plain DLL's version resource gives (src/host/version.rc.in); the recorder
// build's names its own file.
constexpr std::u16string_view originalFilenameKey = u"OriginalFilename";
constexpr std::u16string_view plainPluginFile = u"OffHandHolster.asi";
// A version resource nests its strings three deep (StringFileInfo, a table, the string).
constexpr int deepestBlock = 4;
// More modules than a game loads; past them nothing is looked at.
constexpr DWORD mostModules = 2048;

std::size_t readWord(const unsigned char* at) {
    std::uint16_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::size_t aligned(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// Whether the UTF-16 text of `bytes` bytes at `at`, less any NULs at its end, is `text`.
bool textIs(const unsigned char* at, std::size_t bytes, std::u16string_view text) {
    while (bytes >= 2 && readWord(at + bytes - 2) == 0) {
        bytes -= 2;
    }
    if (bytes != 2 * text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (readWord(at + 2 * i) != text[i]) {
            return false;
        }
    }
    return true;
}

// Whether the block at [begin, end) of a version resource, or one inside it, is the text value
// OriginalFilename = OffHandHolster.asi. Each block: its length, its value's length, its type
// (1: text, the length in characters), its key ended with a NUL, then at the next 4-byte
// boundary its value, then its children, each at a 4-byte boundary. Nothing outside
// [begin, end) is read, whatever the lengths say.
bool namesThePlainPlugin(const unsigned char* data, std::size_t begin, std::size_t end, int depth) {
    if (depth > deepestBlock || end - begin < 6) {
        return false;
    }
    const std::size_t length = readWord(data + begin);
    if (length < 6 || length > end - begin) {
        return false;
    }
    end = begin + length;
    const bool text = readWord(data + begin + 4) == 1;
    const std::size_t valueBytes = readWord(data + begin + 2) * (text ? 2 : 1);
    const std::size_t key = begin + 6;
    std::size_t keyEnd = key;
    while (keyEnd + 2 <= end && readWord(data + keyEnd) != 0) {
        keyEnd += 2;
    }
    if (keyEnd + 2 > end) {
        return false;
    }
    const std::size_t value = aligned(keyEnd + 2);
    if (value > end || valueBytes > end - value) {
        return false;
    }
    if (text && textIs(data + key, keyEnd - key, originalFilenameKey)) {
        return textIs(data + value, valueBytes, plainPluginFile);
    }
    for (std::size_t child = aligned(value + valueBytes); child < end;) {
        const std::size_t childLength = end - child >= 2 ? readWord(data + child) : 0;
        if (childLength < 6 || childLength > end - child) {
            return false;
        }
        if (namesThePlainPlugin(data, child, child + childLength, depth + 1)) {
            return true;
        }
        child = aligned(child + childLength);
    }
    return false;
}

bool isThePlainPlugin(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = data != nullptr ? SizeofResource(module, found) : 0;
    return size > 0 && namesThePlainPlugin(static_cast<const unsigned char*>(data), 0, size, 0);
}

}  // namespace

bool plainPluginLoaded() noexcept {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&plainPluginLoaded), &self)) {
        return false;
    }
    // Kept out of the script's stack; only the script asks.
    static HMODULE modules[mostModules];
    DWORD needed = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) {
        return false;
    }
    const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), mostModules);
    for (DWORD i = 0; i < count; ++i) {
        // Held while it is looked at, so that a module that another thread unloads meanwhile
        // stays mapped; one already gone is skipped.
        HMODULE held = nullptr;
        if (modules[i] == self ||
            !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                reinterpret_cast<LPCWSTR>(modules[i]), &held)) {
            continue;
        }
        const bool plain = held == modules[i] && isThePlainPlugin(held);
        FreeLibrary(held);
        if (plain) {
            return true;
        }
    }
    return false;
}

}  // namespace offhand::platform
