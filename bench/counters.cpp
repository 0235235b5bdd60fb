// Counting replacements of operator new, fopen and open; each forwards to the real one.
#include "bench/counters.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> opens{0};
}  // namespace

std::uint64_t bench::heapAllocations() {
    return allocations.load();
}
std::uint64_t bench::fileOpens() {
    return opens.load();
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// The file streams open through fopen64; code of this program may call fopen.
namespace {
using Open = FILE* (*)(const char*, const char*);
FILE* countedOpen(const char* name, const char* path, const char* mode) {
    ++opens;
    return reinterpret_cast<Open>(dlsym(RTLD_NEXT, name))(path, mode);
}
}  // namespace
extern "C" FILE* fopen64(const char* path, const char* mode) {
    return countedOpen("fopen64", path, mode);
}
extern "C" FILE* fopen(const char* path, const char* mode) {
    return countedOpen("fopen", path, mode);
}

// The save opens its files with open(2), not through the streams.
namespace {
using OpenFd = int (*)(const char*, int, ...);
int countedOpenFd(const char* name, const char* path, int flags, va_list rest) {
    ++opens;
    const unsigned mode = (flags & 0100 /* O_CREAT */) != 0 ? va_arg(rest, unsigned) : 0u;
    return reinterpret_cast<OpenFd>(dlsym(RTLD_NEXT, name))(path, flags, mode);
}
}  // namespace
extern "C" int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = countedOpenFd("open", path, flags, rest);
    va_end(rest);
    return fd;
}
extern "C" int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int fd = countedOpenFd("open64", path, flags, rest);
    va_end(rest);
    return fd;
}
