// The state file on disk: one open, read or write, and close per call, nothing kept between.
#include "persistence/holster_state_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace offhand {

StateFileRead readHolsterState(HolsterState& state) noexcept {
    try {
        // Windows cannot open a folder as a file; Linux can, and must not read one as the state.
        std::error_code ignored;
        if (std::filesystem::is_directory(holsterStatePath, ignored)) {
            return StateFileRead::notOpened;
        }
        std::ifstream in(holsterStatePath);
        if (!in.is_open()) {
            return StateFileRead::notOpened;
        }
        return parseHolsterState(in, state) ? StateFileRead::read : StateFileRead::unreadable;
    } catch (...) {
        return StateFileRead::notOpened;
    }
}

void loadHolsterState(HolsterState& state) noexcept {
    if (readHolsterState(state) == StateFileRead::unreadable) {
        state = HolsterState{0, true, true};
    }
}

namespace {

// An existing state file must take writes before it is replaced: a rename would also
// replace a read-only or locked file, which has to keep its content.
bool stateFileWritableOrMissing() {
    std::error_code ignored;
    if (std::filesystem::symlink_status(holsterStatePath, ignored).type() ==
        std::filesystem::file_type::not_found) {
        return true;
    }
    std::fstream probe(holsterStatePath, std::ios::in | std::ios::out);
    return probe.is_open();
}

// The whole text reaches the temporary file, or the temporary file is gone again.
bool writeTempFile(const StateText& text) {
    std::ofstream out(holsterStateTempPath, std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        return false;
    }
    out.write(text.bytes, static_cast<std::streamsize>(text.size));
    out.close();
    if (out.fail()) {
        std::error_code ignored;
        std::filesystem::remove(holsterStateTempPath, ignored);
        return false;
    }
    return true;
}

}  // namespace

void saveHolsterState(std::uint32_t component, bool worn, bool previous) noexcept {
    try {
        if (!stateFileWritableOrMissing()) {
            return;
        }
        if (!writeTempFile(formatHolsterState(component, worn, previous))) {
            return;
        }
        std::error_code ec;
        std::filesystem::rename(holsterStateTempPath, holsterStatePath, ec);
        if (ec) {
            std::filesystem::remove(holsterStateTempPath, ec);
        }
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(holsterStateTempPath, ignored);
    }
}

}  // namespace offhand
