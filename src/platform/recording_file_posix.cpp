// The recording's file on POSIX systems (the natively linked recorder).
#include <fcntl.h>
#include <unistd.h>

#include "src/platform/recording_file.h"
#include "src/platform/write_all.h"

namespace offhand::platform {

RecordingFile createRecordingFile(const char* path) noexcept {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return file >= 0 ? file : noRecordingFile;
}

bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept {
    return platform::writeAll(file, bytes, size) == size;
}

void closeRecordingFile(RecordingFile file) noexcept {
    close(static_cast<int>(file));
}

}  // namespace offhand::platform
