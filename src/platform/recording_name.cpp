// The recording's name, looked at as the save looks at the state file's (probeForWrite), so
// that the recording is never written through a link or into a file that has another name: with
// the state file's name as its second, the recording would stand in for the player's choice.
#include "src/platform/file_access.h"
#include "src/platform/recording_file.h"

namespace offhand::platform {

RecordingOpen openRecordingFile(const char* path) noexcept {
    switch (files::probeForWrite(path).target) {
        case files::WriteTarget::missing:
            return {RecordingName::own, createNewRecordingFile(path)};
        case files::WriteTarget::replaceable:
            return {RecordingName::own, reopenRecordingFile(path)};
        case files::WriteTarget::inPlace:
            // removeEntry takes a link itself or one name of several, never what they lead to;
            // where it cannot tell (a Unix link under wine) the name stays.
            return {RecordingName::taken,
                    files::removeEntry(path) ? createNewRecordingFile(path) : noRecordingFile};
        case files::WriteTarget::refused:
            break;
    }
    return {RecordingName::refused, noRecordingFile};
}

}  // namespace offhand::platform
