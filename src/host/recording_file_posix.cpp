// The recording's file on POSIX systems (the natively linked recorder).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "src/host/recording_file.h"

namespace offhand::recorder {

// Carries a file descriptor as a RecordingFile from creation through writing to closing, with
// noRecordingFile standing for a failed open.
RecordingFile createRecordingFile(const char* path) noexcept {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return file >= 0 ? file : noRecordingFile;
}

bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t put = write(static_cast<int>(file), bytes, size);
        // A signal that arrives before any byte is written moves nothing, so the same bytes are
        // tried again.
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        // write may take fewer bytes than asked: if 60 of 100 go, the loop continues with 40.
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

void closeRecordingFile(RecordingFile file) noexcept {
    close(static_cast<int>(file));
}

}  // namespace offhand::recorder
