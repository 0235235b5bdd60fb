// The state file's read on POSIX systems: opened without waiting, its kind looked at on the
// open descriptor, so that what took the name in between is never waited on either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ios>

#include "src/platform/read_file.h"

namespace offhand::files {

namespace {

int openWithoutWaiting(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat file {};
    const bool statted = ::fstat(descriptor, &file) == 0;
    if (statted && S_ISREG(file.st_mode)) {
        // A file's reads never wait; the flag goes, so that nothing later reads it otherwise.
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        return descriptor;
    }
    if (statted && (S_ISCHR(file.st_mode) || S_ISBLK(file.st_mode))) {
        return descriptor;  // read without waiting: a device with nothing to give reads as empty
    }
    ::close(descriptor);  // a folder, a pipe, a socket: no state file
    return -1;
}

}  // namespace

InputFileStream::InputFileStream(const char* path, std::ios::openmode)
    : std::istream(nullptr), descriptor_(openWithoutWaiting(path)), buffer_(descriptor_) {
    if (descriptor_ >= 0) {
        rdbuf(&buffer_);
    } else {
        setstate(std::ios::failbit);
    }
}

InputFileStream::~InputFileStream() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

InputFileStream::Buffer::int_type InputFileStream::Buffer::underflow() {
    ssize_t got = -1;
    do {
        got = ::read(descriptor_, bytes_, sizeof bytes_);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // As the standard file stream tells a failing read: the stream takes it as its bad bit.
        throw std::ios_base::failure("the file could not be read");
    }
    if (got <= 0) {
        return traits_type::eof();  // the end, or a device with nothing to give now
    }
    setg(bytes_, bytes_, bytes_ + got);
    return traits_type::to_int_type(bytes_[0]);
}

}  // namespace offhand::files
