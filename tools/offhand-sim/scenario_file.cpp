// Reading a scenario file. Windows opens a device for names such as "nul.txt" or "aux.txt"
// (reading one can wait for ever), so they are refused before the file system is asked,
// and natively too, so that a scenario behaves the same in both builds.
#include "tools/offhand-sim/scenario_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tools/offhand-sim/shown_text.h"
#include "tools/offhand-sim/stop_request.h"

namespace offhand_sim {
namespace {

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lowered(x) == lowered(y); });
}

bool isDeviceName(std::string_view stem) {
    for (const std::string_view name : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (sameLetters(stem, name)) {
            return true;
        }
    }
    // COM and LPT with 1 to 9, or with a superscript digit (UTF-8) that Windows also takes for one
    const std::string_view number = stem.substr(std::min<std::size_t>(stem.size(), 3));
    return (sameLetters(stem.substr(0, 3), "com") || sameLetters(stem.substr(0, 3), "lpt")) &&
           ((number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
            number == "\xC2\xB2" || number == "\xC2\xB3");
}

// The characters that Windows keeps out of file names (a Windows build cannot open such a file,
// and its file search takes " < > as wildcards too): refused in both builds, as device names are.
constexpr std::string_view keptOutOfNames = "\"<>|*?";

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw ScenarioError(shownName(path) + ": cannot be opened: " + why);
}

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}
#endif

// Whether the path names a plain file, and its size; says why not otherwise.
std::uint64_t checkPlainFile(const std::string& path) {
#ifdef _WIN32
    struct _stat64 status {};
    int result = _wstat64(wide(path).c_str(), &status);
    // The C runtime finds nothing at "folder/"; the path is a folder when "folder" is one.
    if (const std::size_t end = path.find_last_not_of("/\\");
        result != 0 && end != std::string::npos && end + 1 < path.size()) {
        result = _wstat64(wide(path.substr(0, end + 1)).c_str(), &status);
        if (result == 0 && (status.st_mode & S_IFMT) != S_IFDIR) {
            refuse(path, "there is no such file");
        }
    }
    // A pipe or a device has no status for the C runtime, but the folder lists it.
    if (result != 0 && path.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAW found;
        const HANDLE listed = FindFirstFileW(wide(path).c_str(), &found);
        if (listed != INVALID_HANDLE_VALUE) {
            FindClose(listed);
            refuse(path, "it is no plain file (a device or a pipe)");
        }
    }
#else
    struct stat status {};
    const int result = stat(path.c_str(), &status);
#endif
    if (result != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            refuse(path, "there is no such file");
        }
        if (errno == EACCES) {
            refuse(path, "no permission to reach it");
        }
        refuse(path, "the system says error " + std::to_string(errno));
    }
    if ((status.st_mode & S_IFMT) == S_IFDIR) {
        refuse(path, "it is a folder");
    }
    if ((status.st_mode & S_IFMT) != S_IFREG) {
        refuse(path, "it is no plain file (a device or a pipe)");
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

std::string_view reservedDeviceName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view stem = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find_first_of(".:"));
    const std::string_view written = stem;
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);  // "nul .txt" is the device too
    }
    return isDeviceName(stem) ? written.substr(0, stem.size()) : std::string_view();
}

std::string readRunnerFile(const std::string& path, std::uint64_t mostBytes,
                           const std::string& most) {
    const std::string_view device = reservedDeviceName(path);
    if (!device.empty()) {
        refuse(path, shownToken(device) + " is a name that Windows keeps for a device");
    }
    if (const std::size_t at = path.find_first_of(keptOutOfNames); at != std::string::npos) {
        refuse(path, "its name holds " + shownToken(path.substr(at, 1)) +
                         ", which Windows keeps out of file names");
    }
    const std::uint64_t size = checkPlainFile(path);
    auto refuseSize = [&](const std::string& size) {
        throw ScenarioError(shownName(path) + ": cannot be read: it holds " + size +
                            " bytes, more than " + most);
    };
    if (size > mostBytes) {
        refuseSize(std::to_string(size));  // before a byte of it is read
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(wide(path).c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    if (opened == nullptr) {
#ifdef _WIN32
        if (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION) {
            refuse(path, "another program holds it open");
        }
#endif
        refuse(path, errno == EACCES || errno == EPERM
                         ? "no permission to read it"
                         : "the system says error " + std::to_string(errno));
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    std::string bytes;
    // Room for the whole file at once: grown as it is read, the text would take twice its size
    // for a moment. A file that grows meanwhile is read to its end all the same, up to its
    // bound; a signal ends the read between two pieces.
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        stopIfRequested();
        if (got > mostBytes - bytes.size()) {
            refuseSize("more than " + std::to_string(mostBytes) + " (it grew as it was read)");
        }
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) {
        throw ScenarioError(shownName(path) + ": cannot be read to its end");
    }
    return bytes;
}

Scenario loadScenario(const std::string& path) {
    const std::string bytes = readRunnerFile(
        path, maxScenarioBytes,
        "the " + std::to_string(maxScenarioBytes >> 20) + " MiB that a scenario may hold");
    Scenario scenario = parseScenario(bytes, path);
    const auto slash = path.find_last_of("/\\");
    scenario.name = shownName(path.substr(slash == std::string::npos ? 0 : slash + 1));
    return scenario;
}

}  // namespace offhand_sim
