// The state file on disk: nothing kept between calls. A save writes a new file and puts it in
// the state file's place once the whole text is on the disk, wherever that is safe, and
// otherwise writes the state file as it is, so it lands wherever a plain write would.
#include "src/persistence/holster_state_file.h"

#include <filesystem>
#include <system_error>

#include "src/platform/file_access.h"
#include "src/platform/read_file.h"

namespace offhand {

StateFileRead readHolsterStateIfReadable(HolsterState& state) noexcept {
    try {
        // On Linux a folder opens for reading; where the plug-in runs, it does not.
        std::error_code ignored;
        if (std::filesystem::is_directory(holsterStatePath, ignored)) {
            return StateFileRead::notOpened;
        }
        files::InputFileStream in(holsterStatePath);
        if (!in.is_open()) {
            return StateFileRead::notOpened;
        }
        return parseHolsterState(in, state) ? StateFileRead::read : StateFileRead::unreadable;
    } catch (...) {
        return StateFileRead::notOpened;
    }
}

void loadHolsterState(HolsterState& state) noexcept {
    if (readHolsterStateIfReadable(state) == StateFileRead::unreadable) {
        state = HolsterState{Hash{0}, true, true};
    }
}

void saveHolsterState(Hash component, bool worn, bool previous) noexcept {
    const StateText text = formatHolsterState(component, worn, previous);
    const files::WriteProbe probe = files::probeForWrite(holsterStatePath);
    if (probe.target == files::WriteTarget::refused) {
        return;
    }
    if (probe.target == files::WriteTarget::inPlace || !files::removeEntry(holsterStateTempPath)) {
        files::writeInPlace(holsterStatePath, text.bytes, text.size);
        return;
    }
    switch (files::writeNewFile(holsterStateTempPath, text.bytes, text.size, probe.keep)) {
        case files::NewFileWrite::failed:
            return;  // the disk cannot take the text: the old one stays
        case files::NewFileWrite::notCreated:
            files::writeInPlace(holsterStatePath, text.bytes, text.size);
            return;
        case files::NewFileWrite::written:
            break;
    }
    if (!files::replaceFile(holsterStateTempPath, holsterStatePath)) {
        files::removeEntry(holsterStateTempPath);
        files::writeInPlace(holsterStatePath, text.bytes, text.size);
    }
}

}  // namespace offhand
