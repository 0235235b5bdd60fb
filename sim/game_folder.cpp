// Game folders in the temporary directory, and reading and writing the state file there.
#include "sim/game_folder.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "src/platform/read_file.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Links and folders nested deeper than this are not gone into: under wine a Unix link to a
// folder looks like the folder, and one to a folder above would lead round for ever.
constexpr int deepestFolder = 16;

// Removes what the folder holds, then the folder: each entry tried once, a folder's entries
// listed before any of them goes, so that what cannot be removed (under wine a pipe, or a link
// that lost its file) is passed over and named in `left`, never tried again. A folder made
// read-only is made writable first, so that its entries can go.
void removeTree(const fs::path& folder, int depth, std::vector<fs::path>& left) {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        const fs::file_status status = fs::symlink_status(entry, ignored);
        if (fs::is_directory(status) && depth < deepestFolder) {
            removeTree(entry, depth + 1, left);
            continue;
        }
        if (fs::is_regular_file(status)) {
            fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ignored);
        }
        std::error_code error;
        if (!fs::remove(entry, error) || error) {
            left.push_back(entry);
        }
    }
    std::error_code error;
    if (!fs::remove(folder, error) || error) {
        left.push_back(folder);
    }
}

// What a failed read or write of the double's own makes of it: the run's failure, not the
// plug-in's, with the reason the C library gives where it gives one.
[[noreturn]] void failed(const char* what) {
    const int error = errno;
    std::string message = std::string("the game folder's ") + statePath + " could not be " + what;
    if (error != 0) {
        message += ": " + std::generic_category().message(error);
    }
    throw std::runtime_error(message);
}

// The bytes, or nothing where no regular file has the name or it cannot be read; that it cannot
// be read throws where `checked`.
std::optional<std::string> stateFileBytes(bool checked) {
    std::error_code ignored;
    if (!fs::is_regular_file(statePath, ignored)) {
        return std::nullopt;  // a folder, a pipe: no state file
    }
    errno = 0;
    // Nothing that took the name waits.
    offhand::files::InputFileStream in(statePath, std::ios::binary);
    std::string bytes;
    char piece[4096];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    if (!in.is_open() || in.bad()) {
        const int error = errno;
        // Unless it went, or became a pipe, since it was looked at.
        if (checked && (in.is_open() || fs::is_regular_file(statePath, ignored))) {
            errno = error;
            failed("read");
        }
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

GameFolder::GameFolder(bool withStateFolder) : previous_(fs::current_path()) {
    static std::atomic<unsigned> counter{0};
    const auto base = fs::temp_directory_path();
    std::random_device random;
    do {
        path_ =
            base / ("offhand-game-" + std::to_string(random()) + "-" + std::to_string(counter++));
    } while (!fs::create_directory(path_));
    if (withStateFolder) {
        fs::create_directory(path_ / offhand::holsterStateFolder);
    }
    fs::current_path(path_);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    std::vector<fs::path> left;
    removeTree(path_, 0, left);
    for (const fs::path& entry : left) {
        std::cerr << "the game folder's clean-up could not remove " << entry.string() << "\n";
    }
}

void writeStateFile(std::string_view bytes) {
    errno = 0;
    std::ofstream out(statePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        failed("written");
    }
}

std::optional<std::string> readStateFile() {
    return stateFileBytes(false);
}

std::optional<std::string> readStateFileChecked() {
    return stateFileBytes(true);
}

}  // namespace sim
