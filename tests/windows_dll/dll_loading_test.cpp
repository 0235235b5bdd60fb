// The real DLL in the game double's host: nothing happens before the host first runs the
// script, not even a file open.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/plugin_loader.h"

namespace {

// Counts every file open in the process while it is installed, by patching the entry of the
// Windows file-open functions with a jump to a counter that refuses the open.
std::atomic<int> fileOpens{0};

// The signature and calling convention must be those of the real function, because the patched
// entry jumps here with the caller's arguments still in place. The open is refused, not passed on:
// the real entry now holds the jump, so calling it would lead straight back here.
HANDLE WINAPI countedCreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                 HANDLE) {
    ++fileOpens;
    // Callers that look up the reason for the failure get an ordinary Windows error instead of a
    // stale one.
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}
HANDLE WINAPI countedCreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                 HANDLE) {
    ++fileOpens;
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// The patches last as long as the object and affect the whole process, so its scope must cover
// just the code being measured. The destructor puts the saved bytes back, also when a failed
// ASSERT leaves the scope early.
class FileOpenCounter {
  public:
    FileOpenCounter() {
        patch("CreateFileW", reinterpret_cast<void*>(&countedCreateFileW));
        patch("CreateFileA", reinterpret_cast<void*>(&countedCreateFileA));
    }
    ~FileOpenCounter() {
        for (Patch& p : patches_) {
            if (p.target != nullptr) {
                write(p.target, p.saved);
            }
        }
    }

  private:
    // A null target marks an unused slot, whose saved bytes are never read.
    struct Patch {
        unsigned char* target = nullptr;
        unsigned char saved[12];
    };

    // Code pages are normally not writable, so the protection is lifted for the copy and then put
    // back. The second call reuses old because VirtualProtect needs a valid place for the previous
    // value. The flush keeps the processor from running stale instructions.
    static void write(unsigned char* target, const unsigned char* bytes) {
        DWORD old = 0;
        VirtualProtect(target, 12, PAGE_EXECUTE_READWRITE, &old);
        std::memcpy(target, bytes, 12);
        VirtualProtect(target, 12, old, &old);
        FlushInstructionCache(GetCurrentProcess(), target, 12);
    }

    void patch(const char* name, void* replacement) {
        for (const char* module : {"kernelbase.dll", "kernel32.dll"}) {
            auto* target =
                reinterpret_cast<unsigned char*>(GetProcAddress(GetModuleHandleA(module), name));
            // Both modules can give the same address for a name. Patching it twice would save the
            // jump as if it were the original bytes, and the destructor, going through the slots
            // in order, would end by writing that jump back.
            if (target == nullptr || alreadyPatched(target)) {
                continue;
            }
            Patch& p = patches_[count_++];
            p.target = target;
            std::memcpy(p.saved, target, 12);
            // Two opcode bytes, the 8-byte address and the two bytes of the jump make up the 12
            // bytes saved and written everywhere in this class. This is x64 code; rax carries no
            // argument there, so it can be overwritten.
            unsigned char jump[12] = {0x48, 0xB8};  // mov rax, replacement; jmp rax
            std::memcpy(jump + 2, &replacement, 8);
            jump[10] = 0xFF;
            jump[11] = 0xE0;
            write(target, jump);
        }
    }
    bool alreadyPatched(unsigned char* target) const {
        for (int i = 0; i < count_; ++i) {
            if (patches_[i].target == target) {
                return true;
            }
        }
        return false;
    }

    // Two function names in two modules need at most four slots; another name or module needs a
    // larger array.
    Patch patches_[4];
    int count_ = 0;
};

TEST(DllLoading, OpensNoFileAndCallsNoNativeBeforeTheScriptRuns) {
    sim::GameFolder folder;
    sim::writeStateFile("2779093147 1 1");
    sim::resetGameDouble();

    // Declared outside the block because the module is used after the counter is gone.
    HINSTANCE module = nullptr;
    {
        FileOpenCounter counter;
        // The counter sees an open made through either function; checked here so that the
        // case below cannot pass by counting nothing.
        CreateFileW(std::filesystem::path(sim::statePath).c_str(), GENERIC_READ, 0, nullptr,
                    OPEN_EXISTING, 0, nullptr);
        // exchange reads the count and sets it back to 0, so each check starts afresh. The refused
        // open returned no handle, so there is nothing to close.
        ASSERT_EQ(fileOpens.exchange(0), 1) << "the open counter does not work here";
        std::FILE* probe = std::fopen(sim::statePath, "r");
        ASSERT_EQ(probe, nullptr);
        // At least one, because the C runtime may try more than one open for a single fopen.
        ASSERT_GE(fileOpens.exchange(0), 1) << "the C runtime opens past the counter";

        module = sim::loadPlugin();
        EXPECT_EQ(fileOpens.load(), 0) << "a file was opened while the DLL loaded";
    }
    ASSERT_NE(module, nullptr);
    // A reference to the double's live state, so the trace checked at the end includes the calls
    // made by the frames and the unload.
    const auto& d = sim::gameDouble();
    ASSERT_EQ(d.trace.size(), 1u) << "only the registration, no native";
    EXPECT_EQ(d.trace[0].type, sim::HostCall::Type::scriptRegister);
    EXPECT_EQ(d.trace[0].module, module);

    // The counter's block has ended, so the script's own file opens reach Windows again.
    EXPECT_EQ(sim::runFrames(2), 2);
    sim::unloadPlugin(module);
    EXPECT_EQ(d.trace.back().type, sim::HostCall::Type::scriptUnregister);
    EXPECT_EQ(d.trace.back().module, module);
    sim::resetGameDouble();
}

}  // namespace

namespace {

// The version resource carries the build's version: its four numbers the version's (the fourth
// 0), its strings the build's name (VERSION-dev between releases).
TEST(DllVersion, IsTheProjectVersion) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // Cuts the test program's path at its last backslash, so the plug-in must lie in the same
    // folder: C:\out\tests.exe leads to C:\out\OffHandHolster.asi.
    const std::wstring path = std::wstring(program).substr(0, std::wstring(program).rfind(L'\\')) +
                              L"\\OffHandHolster.asi";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    // VerQueryValueW hands out pointers into info, so the buffer must stay alive and unchanged
    // while fixed and text are in use.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    for (const auto& [what, ms, ls] :
         {std::tuple{"file", fixed->dwFileVersionMS, fixed->dwFileVersionLS},
          std::tuple{"product", fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
        const std::string numbers = std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) +
                                    "." + std::to_string(HIWORD(ls)) + "." +
                                    std::to_string(LOWORD(ls));
        EXPECT_EQ(numbers, OFFHAND_VERSION_NUMBERS ".0") << what;
    }

    // Widens the version character by character, which is enough for plain ASCII text.
    const std::wstring name(OFFHAND_VERSION, OFFHAND_VERSION + std::strlen(OFFHAND_VERSION));
    for (const wchar_t* field : {L"\\StringFileInfo\\040904B0\\FileVersion",
                                 L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(info.data(), field, reinterpret_cast<void**>(&text), &length));
        EXPECT_EQ(std::wstring(text), name);
    }
}

}  // namespace
