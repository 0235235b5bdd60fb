// The recording's file on POSIX systems (the natively linked recorder).
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "src/platform/recording_file.h"

namespace offhand::platform {

RecordingFile createNewRecordingFile(const char* path) noexcept {
    const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return file >= 0 ? file : noRecordingFile;
}

RecordingFile reopenRecordingFile(const char* path) noexcept {
    // Whatever took the name since it was looked at, a link or a pipe, is neither followed nor
    // waited on.
    const int file = open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return file >= 0 ? file : noRecordingFile;
}

void cutRecordingFile(RecordingFile file, std::uint64_t size) noexcept {
    while (ftruncate(static_cast<int>(file), static_cast<off_t>(size)) != 0 && errno == EINTR) {
    }
}

void closeRecordingFile(RecordingFile file) noexcept {
    close(static_cast<int>(file));
}

std::optional<std::uint64_t> freeDiskSpace(const char* path) noexcept {
    struct statvfs disk {};
    if (statvfs(path, &disk) != 0) {
        return std::nullopt;
    }
    return std::uint64_t{disk.f_bavail} * disk.f_frsize;  // what a program that is not root gets
}

}  // namespace offhand::platform
