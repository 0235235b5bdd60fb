// The write loop on POSIX systems.
#include <unistd.h>

#include <cerrno>

#include "src/platform/write_all.h"

namespace offhand::platform {

std::size_t writeAll(FileHandle file, const char* bytes, std::size_t size) noexcept {
    std::size_t landed = 0;
    while (landed < size) {
        const ssize_t put = ::write(static_cast<int>(file), bytes + landed, size - landed);
        // Interrupted before a byte was written: `landed` stands, and the same piece is asked for
        // again.
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // Zero ends the loop too, since asking again could go on without end.
        if (put <= 0) {
            break;
        }
        landed += static_cast<std::size_t>(put);
    }
    return landed;
}

}  // namespace offhand::platform
