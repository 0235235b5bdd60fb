// The recording's file situations, made with the platform's own means, and the ride played
// in each (see recording_situations.h).
#include "tests/recorder/recording_situations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/plugin_loader.h"
#include "sim/state_file_watch.h"
#include "src/persistence/holster_state_file.h"
#include "src/recorder/recording_format.h"
#include "tests/support/file_situations.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_holster.h"

#if defined(_WIN32)
#include <windows.h>

#include "tools/record/plugin_choice.h"
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "src/recorder/recorder.h"
#endif

namespace recorder_tests {
namespace {

namespace fs = std::filesystem;
using offhand::recording::recordingPath;

// A file that cannot be opened gives an empty string, the same as an empty file, so a check that
// must tell them apart asks is_regular_file as well.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool opensForWriting(const char* path) {
    return std::ofstream(path, std::ios::app).is_open();
}

std::optional<std::uint64_t> freeHere() {
    std::error_code error;
    const std::uintmax_t available = fs::space(".", error).available;
    if (error) {
        return std::nullopt;
    }
    // libstdc++ on Windows gives "unknown" where the system says none.
    return available == static_cast<std::uintmax_t>(-1) ? 0 : available;
}

// Like the other makers, gives null when the situation stands and otherwise the reason it cannot
// be had. The bytes are written first, as the file takes none afterwards. The last line tries the
// file because root writes in spite of the permission bits.
const char* makeReadOnly() {
    std::ofstream(recordingPath, std::ios::binary) << earlierRecording;
#if defined(_WIN32)
    SetFileAttributesA(recordingPath, FILE_ATTRIBUTE_READONLY);
#else
    fs::permissions(recordingPath, fs::perms::owner_read);
#endif
    return opensForWriting(recordingPath) ? "read-only files take writes here (as root)" : nullptr;
}

void undoReadOnly() {
#if defined(_WIN32)
    SetFileAttributesA(recordingPath, FILE_ATTRIBUTE_NORMAL);
#else
    fs::permissions(recordingPath, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// The state file must already be there, which is why rideAtTheHorse writes it before setUp.
const char* makeHardLink() {
    fs::create_hard_link(offhand::holsterStatePath, recordingPath);
    return nullptr;
}

// A relative target is looked up from the link's own folder, so it is the file's name without a
// path.
const char* makeSymbolicLink() {
    return testing_support::makeSymbolicLink("donotedit.dat", recordingPath);
}

#if !defined(_WIN32)
const char* makePipe() {
    return ::mkfifo(recordingPath, 0644) == 0 ? nullptr : "a pipe cannot be made";
}

// One like /dev/null, which takes every write.
const char* makeDevice() {
    const bool made = ::mknod(recordingPath, S_IFCHR | 0666, makedev(1, 3)) == 0;
    // The node may be made and still not open, as on a disk mounted with nodev, so it is tried as
    // well.
    return made && opensForWriting(recordingPath) ? nullptr : "a device cannot be made here";
}
#endif

std::vector<RecordingSituation> makeSituations() {
    using enum RecordingAfter;
    std::vector<RecordingSituation> rows = {
        {"AWritableFolder", written, [] { return static_cast<const char*>(nullptr); }},
        {"NoTandrelFolder", none,
         [] {
             fs::remove_all(offhand::holsterStateFolder);
             return static_cast<const char*>(nullptr);
         }},
        {"AFolderInItsPlace", none,
         [] {
             fs::create_directory(recordingPath);
             return static_cast<const char*>(nullptr);
         }},
        {"ReadOnly", untouched, makeReadOnly, undoReadOnly},
        {"FullDisk", empty, testing_support::fillTheDisk, [] { fs::remove("filler"); }},
        // What else may have the recording's name: the state file's second name, a link to it,
        // a device. Written through, the recording would stand in for the player's choice.
        {"AHardLinkToTheStateFile", nameTaken, makeHardLink},
        {"ASymbolicLinkToTheStateFile", nameTaken, makeSymbolicLink},
    };
#if !defined(_WIN32)
    rows.push_back({"ADeviceInItsPlace", nameTaken, makeDevice});
    // Never waited on: a pipe that nobody reads does not open for writing.
    rows.push_back({"APipeInItsPlace", none, makePipe});
#endif
    return rows;
}

// The sum of the counts in removeAtTheHorse: 2 + 6 + 20 + 2 + 6 + 3. A change to the ride's length
// must change this too.
constexpr std::size_t rideFrames = 39;

// Plays the ride frame by frame and adds the state file's contents after each. The horse stands at
// x = 10, and a hold needs 3 frames in the game double, so each 6-frame hold has time to complete.
void removeAtTheHorse(sim::GameWorld& world, std::vector<Frame>& frames) {
    const auto frame = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(sim::runFrames(1), 1);
            const auto bytes = sim::readStateFile();
            sim::skipStateFileEvents();  // the test's own look is no load of the plug-in's
            frames.push_back({"state file: " + bytes.value_or("(none)")});
        }
    };
    frame(2);
    world.playerPosition = {11.0f, 0.5f, 0.0f};
    world.holdSprint(true);
    frame(6);
    world.holdSprint(false);
    for (int i = 0; i < 20; ++i) {
        world.playerPosition = {11.0f + 0.5f * static_cast<float>(i), 0.5f, 0.0f};
        frame(1);
    }
    world.playerPosition = {11.5f, 0.0f, 0.0f};
    frame(2);
    world.holdSprint(true);
    frame(6);
    world.holdSprint(false);
    frame(3);
}

}  // namespace

// Must come before sim::loadPlugin. On Windows it picks the plug-in file to be loaded; elsewhere
// the recorder is paused, which lasts beyond the ride until it is set again.
void useRecorder(bool withRecorder) {
#if defined(_WIN32)
    offhand_record::choosePlugin(withRecorder ? offhand_record::recorderFile
                                              : offhand_record::plainFile);
#else
    offhand::recorder::setPaused(!withRecorder);
#endif
}

void PrintTo(const RecordingSituation& situation, std::ostream* out) {
    *out << situation.name;
}

const std::vector<RecordingSituation>& recordingSituations() {
    static const std::vector<RecordingSituation> rows = makeSituations();
    return rows;
}

// Gives "" when the recording is as the situation demands, otherwise what is wrong. It must run
// after the plug-in is unloaded and before the situation is released.
std::string checkRecording(const RecordingSituation& situation) {
    std::error_code ignored;
    switch (situation.after) {
        case RecordingAfter::written: {
            const auto recorded = expandRecording(bytesOf(recordingPath));
            if (!recorded.fault.empty() || recorded.endsMidFrame) {
                return "the recording does not read back: " + recorded.fault;
            }
            return recorded.frames.size() == rideFrames
                       ? ""
                       : "the recording has " + std::to_string(recorded.frames.size()) +
                             " frames, not the ride's " + std::to_string(rideFrames);
        }
        case RecordingAfter::none:
            // A folder or a pipe left in the recording's place is no regular file and passes; the
            // folder must also still be empty.
            if (fs::is_regular_file(recordingPath, ignored)) {
                return "a recording was made";
            }
            if (fs::is_directory(recordingPath, ignored) && !fs::is_empty(recordingPath, ignored)) {
                return "something was made in the folder in the recording's place";
            }
            return "";
        case RecordingAfter::untouched: {
            const std::string bytes = bytesOf(recordingPath);
            return bytes == earlierRecording ? "" : "the earlier recording now holds: " + bytes;
        }
        case RecordingAfter::wholeLines: {
            const std::string bytes = bytesOf(recordingPath);
            // An empty file is allowed, as the disk may have no room for the header; otherwise the
            // last line must be whole, the header first, and the frames no more than the ride's.
            if (!bytes.empty() && !bytes.ends_with('\n')) {
                return "the recording ends inside a line";
            }
            if (!bytes.empty() && !bytes.starts_with("offhand-recording 1\n")) {
                return "the recording does not begin with its header";
            }
            const auto recorded = expandRecording(bytes);
            if (!recorded.fault.empty() || recorded.frames.size() > rideFrames) {
                return "the recording does not read back: " + recorded.fault;
            }
            return "";
        }
        case RecordingAfter::nameTaken: {
            const std::string bytes = bytesOf(recordingPath);
            // Two outcomes are right. Either both paths still name one file, which must not hold
            // the recording, or the recording's name now has a file of its own with the header and
            // the NAME-TAKEN line.
            if (fs::equivalent(recordingPath, offhand::holsterStatePath, ignored)) {
                // The link stayed (under wine a Unix link cannot go without its file): nothing
                // was written through it.
                return bytes.starts_with("offhand-recording")
                           ? "the recording went through the link"
                           : "";
            }
            const auto recorded = expandRecording(bytes);
            // symlink_status looks at the name itself, so a link to a regular file does not count
            // as one.
            if (!fs::is_regular_file(fs::symlink_status(recordingPath, ignored)) ||
                !recorded.fault.empty() || recorded.stopped != "NAME-TAKEN" ||
                !recorded.frames.empty() || !bytes.starts_with("offhand-recording 1\n")) {
                return "the recording is not its header and its closing line: " + bytes;
            }
            return "";
        }
        case RecordingAfter::empty: {
            // The disk has less free than its reserve: not even the header is written.
            const std::string bytes = bytesOf(recordingPath);
            return fs::is_regular_file(recordingPath, ignored) && bytes.empty()
                       ? ""
                       : "the recording holds " + std::to_string(bytes.size()) + " bytes";
        }
    }
    return "";
}

// Fills the disk until exactly bytes are free. The size must be a multiple of diskBlock, since the
// filler takes whole blocks and the free space is compared for equality at the end.
RecordingSituation diskWithFree(std::uint64_t bytes) {
    const auto leaveFree = [bytes]() -> const char* {
        const std::optional<std::uint64_t> free = freeHere();
        // More than 16 MiB free is taken for an ordinary disk and left alone, so the filler cannot
        // grow large there.
        if (!free || *free > std::uint64_t{16} * 1024 * 1024) {
            return "the game folder is on no disk of a few hundred KiB "
                   "(scripts/lib/run_on_full_disk.sh PROGRAM FILTER 1m makes one)";
        }
        if (*free < bytes) {
            return "the small disk has too little room";
        }
        {
            // The block around this closes the filler, and so flushes it, before the free space is
            // measured. With 1048576 free and 8192 wanted, 1040384 bytes go in, as 254 pieces of
            // 4096.
            std::ofstream filler("filler", std::ios::binary);
            const std::string block(static_cast<std::size_t>(diskBlock()), 'x');
            for (std::uint64_t left = *free - bytes; left > 0 && filler;) {
                const auto piece = std::min<std::uint64_t>(left, block.size());
                filler.write(block.data(), static_cast<std::streamsize>(piece));
                left -= piece;
            }
        }
        return freeHere() == bytes ? nullptr : "the disk does not leave that free";
    };
    return {"DiskWithFree", RecordingAfter::wholeLines, leaveFree, [] { fs::remove("filler"); }};
}

std::uint64_t diskBlock() {
    return 4096;  // a page: the small disk is a tmpfs
}

// Gives one entry a frame: its calls, then the state file after it. A ride with and one without
// the recorder can so be compared; a fault in the recording itself is an extra entry, which shows
// as a difference.
std::vector<Frame> rideAtTheHorse(const RecordingSituation& situation, bool withRecorder) {
    std::vector<Frame> frames;
    sim::GameFolder folder;
    sim::resetGameDouble();
    sim::GameDouble& game = sim::gameDouble();
    game.fileEvents = sim::stateFileEventsVisible();
    game.world.holdFramesToComplete = 3;
    game.world.player = 257;
    game.world.horse = 514;
    game.world.horseGroup = 771;
    game.world.horsePosition = {10.0f, 0.0f, 0.0f};
    game.world.playerPosition = {20.0f, 0.0f, 0.0f};
    game.world.wear(testing_support::testHolster, sim::leftHolsterCategory());
    sim::writeStateFile("2779093147 1 1");
    // Runs once the state file is there, which the links need. A refusal still releases, since
    // part of the situation may have been made, and comes back as a single line beginning with
    // notMadeHere.
    if (const char* notHere = situation.setUp()) {
        if (situation.release != nullptr) {
            situation.release();
        }
        useRecorder(true);
        return {{std::string(notMadeHere) + notHere}};
    }
    useRecorder(withRecorder);
    sim::skipStateFileEvents();
    const HINSTANCE module = sim::loadPlugin();
    removeAtTheHorse(game.world, frames);
    sim::unloadPlugin(module);
    // The recorder is on again for what runs next in this process.
    useRecorder(true);
    // Each frame's calls beside the state file after it.
    const std::vector<Frame> calls = traceFrames(game.trace);
    for (std::size_t i = 0; i < frames.size() && i < calls.size(); ++i) {
        frames[i].insert(frames[i].begin(), calls[i].begin(), calls[i].end());
    }
    // The loop above stops at the shorter list, so a difference in length is added as an entry.
    if (calls.size() != frames.size()) {
        frames.push_back({"frames in the trace: " + std::to_string(calls.size())});
    }
    if (withRecorder) {
        // Before the release, which may remove or change what is checked.
        const std::string fault = checkRecording(situation);
        if (!fault.empty()) {
            frames.push_back({"recording: " + fault});
        }
    }
    if (situation.release != nullptr) {
        situation.release();
    }
    sim::resetGameDouble();
    return frames;
}

namespace {

std::string firstDifference(const std::vector<Frame>& with, const std::vector<Frame>& without) {
    for (std::size_t i = 0; i < with.size() && i < without.size(); ++i) {
        if (with[i] != without[i]) {
            return "frame " + std::to_string(i + 1) + ": " + testing::PrintToString(with[i]) +
                   " against " + testing::PrintToString(without[i]);
        }
    }
    // Reached when the shared part is equal. A recording fault arrives here as the extra last
    // entry of with, so that entry is printed.
    if (with.size() != without.size()) {
        return std::to_string(with.size()) + " frames against " + std::to_string(without.size()) +
               ", the last " + testing::PrintToString(with.back());
    }
    return "";
}

}  // namespace

// Rides at 0 bytes free, then one block more each time up to most, with and without the recorder.
// The sizes prove something only if they reach all three outcomes, so a run that misses one is
// reported too.
std::string rideAtEachFreeSize(std::uint64_t most) {
    bool emptyRecording = false;  // no room for the header
    bool stoppedShort = false;    // frames, then the closing line
    bool wholeRide = false;
    for (std::uint64_t free = 0; free <= most; free += diskBlock()) {
        RecordingSituation disk = diskWithFree(free);
        const std::vector<Frame> without = rideAtTheHorse(disk, false);
        if (without.size() == 1 && without[0].at(0).starts_with(notMadeHere)) {
            return without[0][0];
        }
        std::string recording;
        // Replaces the release so that the recording is read before rideAtTheHorse returns; the
        // filler must still go.
        disk.release = [&] {
            recording = bytesOf(recordingPath);
            fs::remove("filler");
        };
        const std::string difference = firstDifference(rideAtTheHorse(disk, true), without);
        if (!difference.empty()) {
            return std::to_string(free) + " bytes free: " + difference;
        }
        const ExpandedRecording recorded = expandRecording(recording);
        emptyRecording = emptyRecording || recording.empty();
        // Between 1 and 38 frames and the closing line: the reserve was met during the ride.
        stoppedShort =
            stoppedShort || (recorded.stopped == "DISK-RESERVE" && !recorded.frames.empty() &&
                             recorded.frames.size() < rideFrames);
        wholeRide = wholeRide || (recorded.stopped.empty() && recorded.frames.size() == rideFrames);
    }
    if (!emptyRecording || !stoppedShort || !wholeRide) {
        return "free sizes up to " + std::to_string(most) +
               " bytes do not reach from no recording through one stopped short to the whole ride";
    }
    return "";
}

}  // namespace recorder_tests
