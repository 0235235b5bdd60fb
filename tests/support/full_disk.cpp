// Filling the small disk that holds the game folder.
#include "tests/support/full_disk.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testing_support {

const char* fillTheDisk() {
    namespace fs = std::filesystem;
    const std::string block(4096, 'x');
    bool full = false;
    {
        std::ofstream filler("filler", std::ios::binary);
        for (int i = 0; i < 256 && !full; ++i) {
            full = !filler.write(block.data(), 4096).flush();
        }
    }
    if (!full) {
        fs::remove("filler");
        return "the game folder is not on a small disk (scripts/lib/run_on_full_disk.sh makes one)";
    }
    // Whatever a partly filled last block left free goes too.
    const bool more = static_cast<bool>(std::ofstream("more").write(block.data(), 4096).flush());
    std::error_code ignored;
    fs::remove("more", ignored);
    return more ? "the disk still takes more" : nullptr;
}

}  // namespace testing_support
