// The write loop on Windows.
#include <windows.h>

#include "src/platform/write_all.h"

namespace offhand::platform {

std::size_t writeAll(FileHandle file, const char* bytes, std::size_t size) noexcept {
    // WriteFile takes a 32-bit size: larger buffers go in pieces.
    constexpr std::size_t largestPiece = 0x40000000;
    const auto handle = reinterpret_cast<HANDLE>(file);
    std::size_t landed = 0;
    while (landed < size) {
        const std::size_t left = size - landed;
        const DWORD piece = static_cast<DWORD>(left > largestPiece ? largestPiece : left);
        DWORD put = 0;
        if (!WriteFile(handle, bytes + landed, piece, &put, nullptr) || put == 0) {
            break;
        }
        landed += put;
    }
    return landed;
}

}  // namespace offhand::platform
