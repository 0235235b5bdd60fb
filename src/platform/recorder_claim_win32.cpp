// The recording's claim on Windows: a mutex named for the process, which the first recorder
// build to start its script makes and keeps open; another copy finds it there. Only its name
// counts: nobody waits on it.
#include <windows.h>

#include <algorithm>
#include <charconv>

#include "src/platform/recorder_claim.h"

namespace offhand::platform {
namespace {

HANDLE claim = nullptr;

}  // namespace

bool anotherRecorderRuns() noexcept {
    if (claim != nullptr) {
        return false;
    }
    // Named for the process: a game started twice has two recordings.
    wchar_t name[64] = L"Local\\OffHandHolster-recorder-";  // its zeros end the name
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, GetCurrentProcessId()).ptr;
    std::copy(digits, end, name + lstrlenW(name));
    HANDLE made = CreateMutexW(nullptr, FALSE, name);
    if (made == nullptr) {
        return false;  // no claim to be had: record, as before there was one
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(made);
        return true;
    }
    claim = made;
    return false;
}

void releaseRecording() noexcept {
    if (claim != nullptr) {
        CloseHandle(claim);
        claim = nullptr;
    }
}

}  // namespace offhand::platform
