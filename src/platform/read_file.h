// A file opened for reading as a stream, for the state file's load (and the game double's look
// at it): never a folder, and never waited on to open. Where the plug-in runs (Windows) the
// standard file stream is all that: a folder does not open for reading there, and no file at a path
// of the game folder waits. On POSIX a folder opens, and a pipe that nobody writes to (or a device)
// may wait at its open or its reads: there it is a stream on a descriptor opened without waiting
// (read_file_posix.cpp).
#pragma once

#include <fstream>
#include <istream>

namespace offhand::files {

#if defined(_WIN32)
using InputFileStream = std::ifstream;
#else
class InputFileStream : public std::istream {
  public:
    // Opens the file, every link followed: a regular file, or a device (read without waiting);
    // a folder, a pipe or a socket is not opened. `mode` as std::ifstream takes it: on POSIX a
    // file's bytes are its text.
    explicit InputFileStream(const char* path, std::ios::openmode mode = std::ios::in);
    ~InputFileStream() override;
    InputFileStream(const InputFileStream&) = delete;
    InputFileStream& operator=(const InputFileStream&) = delete;

    // NOLINTNEXTLINE(readability-identifier-naming): std::ifstream's, which Windows builds use.
    bool is_open() const { return descriptor_ >= 0; }

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(int descriptor) : descriptor_(descriptor) {}

      protected:
        int_type underflow() override;

      private:
        int descriptor_;
        char bytes_[4096];
    };

    int descriptor_ = -1;
    Buffer buffer_;
};
#endif

}  // namespace offhand::files
