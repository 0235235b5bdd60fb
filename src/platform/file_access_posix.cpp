// File access on POSIX systems, where the native build and its tests run.
#include "src/platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "src/platform/write_all.h"

namespace offhand::files {

namespace {

// A rename reaches the disk only with its folder.
void flushFolderOf(const char* path) {
    char folder[256] = ".";
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr) {
        const std::size_t length = static_cast<std::size_t>(slash - path);
        // The buffer holds 255 characters and the ending NUL. A longer folder name skips the
        // flush, while the rename that came before it still stands.
        if (length >= sizeof folder) {
            return;
        }
        std::memcpy(folder, path, length);
        // "Tandrel/donotedit.dat" has its last slash at index 7, so the folder opened is
        // "Tandrel"; a path without a slash keeps ".".
        folder[length] = '\0';
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

WriteProbe probeForWrite(const char* path) noexcept {
    struct stat entry {};
    if (::lstat(path, &entry) != 0) {
        return {errno == ENOENT ? WriteTarget::missing : WriteTarget::refused, {}};
    }
    if (S_ISLNK(entry.st_mode)) {
        // This open follows the link, so what it leads to decides. O_NONBLOCK makes a pipe without
        // a reader fail here instead of holding up the save.
        const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A link to nothing yet: the plain write makes the file it names.
            return {errno == ENOENT ? WriteTarget::inPlace : WriteTarget::refused, {}};
        }
        ::close(fd);
        return {WriteTarget::inPlace, {}};
    }
    if (S_ISDIR(entry.st_mode)) {
        return {WriteTarget::refused, {}};
    }
    // O_NOFOLLOW covers a link that takes the name after the lstat: the open then fails and the
    // file counts as refused.
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {WriteTarget::refused, {}};
    }
    struct stat file {};
    const bool statted = ::fstat(fd, &file) == 0;
    ::close(fd);
    // With a second hard link, a rename would give only this name the new text and leave the other
    // name on the old file.
    if (!statted || !S_ISREG(file.st_mode) || file.st_nlink > 1) {
        return {WriteTarget::inPlace, {}};
    }
    // Only root can give a new file another owner; anyone else writes such a file in place.
    const uid_t user = ::geteuid();
    if (user != 0 && (file.st_uid != user || file.st_gid != ::getegid())) {
        return {WriteTarget::inPlace, {}};
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644.
    return {WriteTarget::replaceable,
            {true, static_cast<std::uint32_t>(file.st_mode & 07777),
             static_cast<std::uint32_t>(file.st_uid), static_cast<std::uint32_t>(file.st_gid)}};
}

bool removeEntry(const char* path) noexcept {
    struct stat entry {};
    if (::lstat(path, &entry) != 0) {
        return errno == ENOENT;
    }
    // rmdir takes only an empty folder; a full one gives false, and the save then writes in place.
    return (S_ISDIR(entry.st_mode) ? ::rmdir(path) : ::unlink(path)) == 0;
}

NewFileWrite writeNewFile(const char* path, const char* bytes, std::size_t size,
                          const FileKeep& keep) noexcept {
    // With a known mode the file starts as 0600, so no other user can open it before fchmod sets
    // the final bits.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          keep.known ? 0600 : 0666);
    if (fd < 0) {
        return NewFileWrite::notCreated;
    }
    if (keep.known) {
        // The owner comes before the mode, because a change of owner can clear the set-id bits.
        const bool owned =
            (keep.owner == ::geteuid() && keep.group == ::getegid()) ||
            ::fchown(fd, static_cast<uid_t>(keep.owner), static_cast<gid_t>(keep.group)) == 0;
        if (!owned || ::fchmod(fd, static_cast<mode_t>(keep.mode)) != 0) {
            ::close(fd);
            ::unlink(path);
            // Unlike `failed`, this answer lets saveHolsterState go on to the plain write.
            return NewFileWrite::notCreated;
        }
    }
    bool ok = platform::writeAll(fd, bytes, size) == size;
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write or flush.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path);
        return NewFileWrite::failed;
    }
    return NewFileWrite::written;
}

bool replaceFile(const char* from, const char* to) noexcept {
    if (::rename(from, to) != 0) {
        return false;
    }
    flushFolderOf(to);
    return true;
}

bool writeInPlace(const char* path, const char* bytes, std::size_t size) noexcept {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    // A device refuses the cut, having nothing to cut; the write still goes to it.
    const bool cut = ::ftruncate(fd, 0) == 0;
    static_cast<void>(cut);
    if (platform::writeAll(fd, bytes, size) == size) {
        ::fsync(fd);
    }
    ::close(fd);
    return true;
}

}  // namespace offhand::files
