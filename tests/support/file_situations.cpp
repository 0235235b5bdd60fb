// The file-system situations of the state file, set up with the platform's own means: modes,
// links and /dev/full on Linux; attributes and a second handle with the row's sharing on
// Windows.
#include "tests/support/file_situations.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/game_folder.h"
#include "src/persistence/holster_state_file.h"
#include "tests/support/full_disk.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace testing_support {

namespace {

namespace fs = std::filesystem;
using sim::statePath;

constexpr const char* tempPath = offhand::holsterStateTempPath;
constexpr const char* outsideText = "a file outside Tandrel";
// The package's note (cmake/windows_targets.cmake), in the folder that the plug-in's header names.
const fs::path packageNotePath =
    fs::path(offhand::holsterStateFolder) / "OffHandHolster-Tandrel-README.txt";
// The line ending is CR LF on both platforms; write and bytesOf open in binary, so no translation
// can make the comparison fail.
constexpr const char* packageNoteText = "This folder belongs to the Off-Hand Holster plug-in.\r\n";

// A file that does not open gives "(unreadable)", which equals none of the texts compared here, so
// a missing file shows as a difference; an empty file gives "".
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in.is_open() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(unreadable)";
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// With the error code, a folder that does not exist gives an empty list instead of throwing, which
// is what the NoFolder row expects. Directory order is unspecified, so the names are sorted by
// byte, capitals before small letters; the lists in the rows must be written in that same order.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& name : list) {
        text += (text.empty() ? "" : " ") + name;
    }
    return "[" + text + "]";
}

// Append mode neither cuts nor changes an existing file, so the probe leaves the old state in
// place. It would make a missing file, so the path has to exist already.
bool opensForWriting(const char* path) {
    return std::ofstream(path, std::ios::app).is_open();
}

std::string outsideUntouched() {
    return bytesOf("outside.dat") == outsideText ? "" : "the file outside Tandrel was written";
}

// nullptr is the answer for a situation that has been made; any text instead is the reason why it
// cannot be. It serves as a whole setUp and as the last step of others.
const char* nothingToDo() {
    return nullptr;
}

#if defined(_WIN32)

// A failed open gives INVALID_HANDLE_VALUE, which is also this process's own pseudo-handle:
// it is never used or closed as a file's.
void closeIfOpened(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
}

// The standard library of this compiler counts every file's names as one.
std::uintmax_t namesOf(const char* path) {
    // Asking for the attributes alone and sharing reading, writing and deletion lets this open
    // succeed beside other handles on the file.
    const HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    // 0 stands for a count that could not be had, so it cannot pass for the 2 that the hard-link
    // row asks for.
    return known ? info.nNumberOfLinks : 0;
}

// The one second handle on the state file, shared by holdOpen, heldOpen and closeHeld;
// INVALID_HANDLE_VALUE means that none is held. holdOpen overwrites it, so closeHeld must come
// before the next holdOpen or the earlier handle leaks.
HANDLE held = INVALID_HANDLE_VALUE;

// `access` is what this handle takes, `sharing` what it leaves to later opens, the save's among
// them. The state file must exist already: OPEN_EXISTING makes none.
void holdOpen(DWORD access, DWORD sharing) {
    held = CreateFileA(statePath, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

const char* heldOpen() {
    return held == INVALID_HANDLE_VALUE ? "the second handle did not open" : nullptr;
}

// Resetting the handle makes a second call harmless and lets heldOpen tell the next row's open
// from this one.
void closeHeld() {
    closeIfOpened(held);
    held = INVALID_HANDLE_VALUE;
}

// ntdll.dll is loaded in every Windows process, so its module handle is there without a load;
// wine's ntdll exports this function and the one of Windows does not.
bool underWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Under wine a Unix link at the temporary name cannot go without what it leads to going too,
// so the save leaves it and takes the plain write; Windows deletes its own links as links.
std::vector<std::string> afterALinkAtTheTemporaryName() {
    if (underWine()) {
        return {stateFileName, tempFileName};
    }
    return {stateFileName};
}

// A symbolic link as Windows makes it or, under wine, which makes none itself, as its Unix host
// does; nullptr, or why there can be none here.
const char* windowsSymbolicLink(const std::string& target, const char* link) {
    // Windows keeps the target as it is written and does not follow forward slashes in it, so
    // "../real.dat" becomes "..\real.dat" here; the ln command below gets the text with its
    // slashes unchanged.
    std::string windowsTarget = target;
    std::replace(windowsTarget.begin(), windowsTarget.end(), '/', '\\');
    // Wine's CreateSymbolicLinkA does nothing and reports success.
    if (CreateSymbolicLinkA(link, windowsTarget.c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
        GetFileAttributesA(link) != INVALID_FILE_ATTRIBUTES) {
        return nullptr;
    }
    if (!underWine()) {
        return "symbolic links cannot be made here (no developer mode)";
    }
    // Nothing is quoted, so neither the target nor the link may hold a space. ln runs in this
    // process's working directory, so a relative link name means the same file to it as to the
    // rest of the test.
    std::string command = "/bin/ln -s " + target + " " + link;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return "/bin/ln does not start";
    }
    // Closing the handles does not end ln, which may still be running; the loop below waits for
    // its result.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine gives no exit code of a Unix program: the link shows when it is there.
    for (int i = 0; i < 500 && GetFileAttributesA(link) == INVALID_FILE_ATTRIBUTES; ++i) {
        // At most 500 waits of 10 ms, so about five seconds before the link is given up.
        Sleep(10);
    }
    return GetFileAttributesA(link) == INVALID_FILE_ATTRIBUTES ? "the link did not appear"
                                                               : nullptr;
}

// The file a path leads to, every link followed: its name, or "" when it does not open.
std::string leadsTo(const char* path) {
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open goes through links, so the handle is that of
    // the final file and its path names that file, not the link.
    const HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    char final[1024];
    const DWORD length =
        file == INVALID_HANDLE_VALUE ? 0 : GetFinalPathNameByHandleA(file, final, sizeof final, 0);
    closeIfOpened(file);
    // On success the length leaves out the closing zero; where the buffer is too small, it is the
    // size needed. A length of 1024 or more therefore means that `final` does not hold the path.
    if (length == 0 || length >= sizeof final) {
        return "";
    }
    const std::string whole(final, length);
    // The part after the last backslash: "\\?\C:\game\real.dat" gives "real.dat".
    return whole.substr(whole.find_last_of('\\') + 1);
}

std::string stillHidden() {
    const DWORD attributes = GetFileAttributesA(statePath);
    return (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? "" : "the file is no longer hidden";
}

void setReadOnly() {
    SetFileAttributesA(statePath, FILE_ATTRIBUTE_READONLY);
}
std::string stillReadOnly() {
    const DWORD attributes = GetFileAttributesA(statePath);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // count as read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
               ? ""
               : "the state file is no longer read-only";
}
void undoReadOnly() {
    SetFileAttributesA(statePath, FILE_ATTRIBUTE_NORMAL);
}

#else

std::uintmax_t namesOf(const char* path) {
    return fs::hard_link_count(path);
}

bool opensForReading(const char* path) {
    return std::ifstream(path).is_open();
}

// Tries it rather than reading the mode, since root passes over the permission bits. The probe is
// removed again, as a file left in the folder would show up in the listing that checkAfterSave
// compares.
bool canMakeAFileIn(const char* folder) {
    const fs::path probe = fs::path(folder) / "probe";
    if (!std::ofstream(probe).is_open()) {
        return false;
    }
    fs::remove(probe);
    return true;
}

// Replaces all the permission bits rather than adding to them, and throws where the change is
// refused.
void setMode(const char* path, fs::perms mode) {
    fs::permissions(path, mode);
}

std::string modeIs(const char* path, fs::perms mode) {
    // status follows a link, so this is the mode of the file it leads to; the mask drops whatever
    // is not a permission bit.
    const fs::perms now = fs::status(path).permissions() & fs::perms::mask;
    return now == mode ? "" : "the state file lost its mode";
}

constexpr fs::perms readOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
void setReadOnly() {
    setMode(statePath, readOnly);
}
std::string stillReadOnly() {
    return modeIs(statePath, readOnly);
}
void undoReadOnly() {
    setMode(statePath, fs::perms::owner_read | fs::perms::owner_write);
}

constexpr fs::perms writeOnly =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
const char* makeWriteOnly() {
    setMode(statePath, writeOnly);
    return opensForReading(statePath) ? "write-only files can be read here (as root)" : nullptr;
}
// checkAfterSave runs this as the row's release, before it reads the state file; with mode 0222 an
// ordinary user could not read the bytes to compare.
void undoWriteOnly() {
    setMode(statePath, fs::perms::owner_read | fs::perms::owner_write);
}

// Mode 0555 on the folder: nothing in it can be made, renamed or removed, but a file already there
// can still be opened and written. So a save by way of a temporary file is shut out while a write
// straight into the state file works, and the row expects the new text.
const char* closeTheFolder() {
    setMode(offhand::holsterStateFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
    return canMakeAFileIn(offhand::holsterStateFolder)
               ? "files can be made in any folder here (as root)"
               : nullptr;
}
// Gives the owner writing back, without which the files in the folder could not be removed
// afterwards.
void openTheFolder() {
    setMode(offhand::holsterStateFolder, fs::perms::owner_all);
}

// Mode 0642, an unusual one on purpose of the check: a file made anew under the common umask 022
// gets 0644, so a save that puts a new file in place without carrying the mode over is noticed.
constexpr fs::perms ownMode = fs::perms::owner_read | fs::perms::owner_write |
                              fs::perms::group_read | fs::perms::others_write;

#endif

// The counterpart of makeReadOnlyYetWritable: both set the file read-only and then try to open it
// for writing, and they take opposite answers. On a given machine one of the two rows is played
// and the other gives its reason.
const char* makeReadOnly() {
    setReadOnly();
    return opensForWriting(statePath) ? "read-only files take writes here (as root)" : nullptr;
}
const char* makeReadOnlyYetWritable() {
    setReadOnly();
    return opensForWriting(statePath) ? nullptr : "read-only files refuse writes here";
}

// Each row pairs a setUp with what must be true after a save. `after` is the expected content,
// `check` adds what content cannot show, `release` undoes what would hinder reading or cleaning
// up, and the two lists are the exact names expected in each folder. Designated initializers must
// keep the order in which the struct declares its fields. Rows for one platform stand in the #if
// below, because their helpers exist there alone.
std::vector<FileSituation> makeSituations() {
    using enum AfterSave;
    std::vector<FileSituation> rows = {
        {.name = "NoFolder",
         .after = nothing,
         .setUp =
             [] {
                 // Both lists of this row are empty, so a save that makes the folder again is a
                 // fault.
                 fs::remove_all(offhand::holsterStateFolder);
                 return nothingToDo();
             },
         .tandrel = {},
         .gameFolder = {}},
        {.name = "NoFile",
         .after = newText,
         .setUp =
             [] {
                 fs::remove(statePath);
                 return nothingToDo();
             }},
        {.name = "AnOldFile", .after = newText, .setUp = nothingToDo},
        // A fresh install: the package's note in Tandrel (cmake/windows_targets.cmake) and no
        // state file; the plug-in leaves the note as it is.
        {.name = "OnlyThePackagesNote",
         .after = newText,
         .setUp =
             [] {
                 fs::remove(statePath);
                 write(packageNotePath, packageNoteText);
                 return nothingToDo();
             },
         .check = []() -> std::string {
             return bytesOf(packageNotePath) == packageNoteText ? "" : "the note was changed";
         },
         .tandrel = {packageNotePath.filename().string(), stateFileName}},
        {.name = "AFolderInThePlaceOfTheFile",
         .after = folder,
         .setUp =
             [] {
                 // The file has to go first, since a folder cannot be made under a name that a
                 // file still has.
                 fs::remove(statePath);
                 fs::create_directory(statePath);
                 return nothingToDo();
             }},
        {.name = "ReadOnly", .after = oldText, .setUp = makeReadOnly, .release = undoReadOnly},
        // Where read-only stops no one (root), the save writes it and it stays read-only.
        {.name = "ReadOnlyYetWritable",
         .after = newText,
         .setUp = makeReadOnlyYetWritable,
         .check = stillReadOnly,
         .release = undoReadOnly},
        {.name = "FullDisk",
         .after = oldText,
         .setUp = fillTheDisk,
         .release = [] { fs::remove("filler"); }},
        {.name = "ALeftOverTemporaryFile",
         .after = newText,
         .setUp =
             [] {
                 // The length matters: a save that wrote over these bytes without cutting the file
                 // would leave their tail behind the new state.
                 write(tempPath, "left by a crash, and longer than any state");
                 return nothingToDo();
             }},
        {.name = "AFolderAtTheTemporaryName",
         .after = newText,
         .setUp =
             [] {
                 fs::create_directory(tempPath);
                 return nothingToDo();
             }},
        {.name = "AFolderAtTheTemporaryNameAndNoFile",
         .after = newText,
         .setUp =
             [] {
                 fs::remove(statePath);
                 // Here there is no old state file to write into either, so the save has to make
                 // one while the temporary name is taken.
                 fs::create_directory(tempPath);
                 return nothingToDo();
             }},
        {.name = "AReadOnlyFileAtTheTemporaryName",
         .after = newText,
         .setUp =
             [] {
                 write(tempPath, "left over");
                 // On Linux this leaves mode 0400, on Windows it sets the read-only attribute;
                 // either way an ordinary open for writing is refused, unless the user is root.
                 fs::permissions(tempPath, fs::perms::owner_read);
                 return nothingToDo();
             }},
        {.name = "TheTemporaryNameIsAHardLinkToAFileOutside",
         .after = newText,
         .setUp =
             [] {
                 write("outside.dat", outsideText);
                 // Both names now stand for the same bytes, so a save that opened the temporary
                 // name and wrote into it would change outside.dat. outsideUntouched finds that
                 // out.
                 fs::create_hard_link("outside.dat", tempPath);
                 return nothingToDo();
             },
         .check = outsideUntouched,
         .gameFolder = {offhand::holsterStateFolder, "outside.dat"}},
        {.name = "TheFileIsAHardLink",
         .after = newText,
         .setUp =
             [] {
                 fs::create_hard_link(statePath, "other.dat");
                 return nothingToDo();
             },
         .check = []() -> std::string {
             // Tells a write into the file from a replacement of it: a new file moved to the state
             // file's name would leave other.dat with the old bytes and the state file with one
             // name, not two.
             return bytesOf("other.dat") == newState && namesOf(statePath) == 2
                        ? ""
                        : "the other name of the file was not updated";
         },
         .gameFolder = {offhand::holsterStateFolder, "other.dat"}},
#if defined(_WIN32)
        {.name = "Hidden",
         .after = newText,
         .setUp =
             [] {
                 SetFileAttributesA(statePath, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
                 return nothingToDo();
             },
         .check = stillHidden},
        // The replace is refused, so the plain write lands, without making the file anew.
        {.name = "HiddenAndHeldForReading",
         .after = newText,
         .setUp =
             [] {
                 // Windows refuses to open a hidden file with CREATE_ALWAYS unless the call names
                 // the attribute too, so a write that makes the file anew fails here while one
                 // into the existing file can succeed.
                 SetFileAttributesA(statePath, FILE_ATTRIBUTE_HIDDEN);
                 holdOpen(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
                 return heldOpen();
             },
         .check = stillHidden,
         .release = closeHeld},
        {.name = "LockedWithoutSharing",
         .after = oldText,
         .setUp =
             [] {
                 // Sharing nothing, the handle shuts out every other open for reading or writing,
                 // so the old text must survive. closeHeld has to run before the bytes can be read
                 // back.
                 holdOpen(GENERIC_READ | GENERIC_WRITE, 0);
                 return heldOpen();
             },
         .release = closeHeld},
        {.name = "HeldForReadingSharingReadAndWrite",
         .after = newText,
         .setUp =
             [] {
                 // FILE_SHARE_DELETE is left out, so the file cannot be renamed, deleted or
                 // replaced while the handle is open; opening it for writing is still allowed,
                 // which is how the new text can land.
                 holdOpen(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
                 return heldOpen();
             },
         .release = closeHeld},
        {.name = "HeldForReadingSharingEverything",
         .after = newText,
         .setUp =
             [] {
                 // With deletion shared as well, the open handle does not stand in the way of
                 // renaming or deleting the file.
                 holdOpen(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
                 return heldOpen();
             },
         .release = closeHeld},
        {.name = "HeldSharingWriteOnly",
         .after = newText,
         .setUp =
             [] {
                 // Others may open the file for writing but not for reading, so a save that asked
                 // for both at once would be refused.
                 holdOpen(GENERIC_WRITE, FILE_SHARE_WRITE);
                 return heldOpen();
             },
         .release = closeHeld},
        {.name = "HeldSharingReadOnly",
         .after = oldText,
         .setUp =
             [] {
                 // Neither writing nor deletion is shared, so the file can be neither written nor
                 // replaced and keeps the old text.
                 holdOpen(GENERIC_READ, FILE_SHARE_READ);
                 return heldOpen();
             },
         .release = closeHeld},
        {.name = "TheFileIsASymbolicLink",
         .after = newText,
         .setUp =
             [] {
                 // The link's target is read from the link's own folder, so "../real.dat" in
                 // Tandrel leads to real.dat in the game folder, where the rename has just put the
                 // state file.
                 fs::rename(statePath, "real.dat");
                 return windowsSymbolicLink("../real.dat", statePath);
             },
         .check = []() -> std::string {
             // Both halves are needed: a save that put a plain file in the link's place would make
             // the path lead to the state file's own name and leave the old bytes in real.dat.
             return leadsTo(statePath) == "real.dat" && bytesOf("real.dat") == newState
                        ? ""
                        : "the link was cut or its file not updated";
         },
         .gameFolder = {offhand::holsterStateFolder, "real.dat"}},
        {.name = "TheTemporaryNameIsASymbolicLinkToAFileOutside",
         .after = newText,
         .setUp =
             [] {
                 write("outside.dat", outsideText);
                 return windowsSymbolicLink("../outside.dat", tempPath);
             },
         .check = outsideUntouched,
         .tandrel = afterALinkAtTheTemporaryName(),
         .gameFolder = {offhand::holsterStateFolder, "outside.dat"}},
        // Nothing makes the file the link leads to writable to get rid of the link.
        {.name = "TheTemporaryNameIsASymbolicLinkToAReadOnlyFileOutside",
         .after = newText,
         .setUp =
             [] {
                 write("outside.dat", outsideText);
                 SetFileAttributesA("outside.dat", FILE_ATTRIBUTE_READONLY);
                 return windowsSymbolicLink("../outside.dat", tempPath);
             },
         .check = []() -> std::string {
             // The attribute is looked at before release clears it, and ahead of the text, so its
             // loss is what gets reported when both went wrong.
             const bool readOnly =
                 (GetFileAttributesA("outside.dat") & FILE_ATTRIBUTE_READONLY) != 0;
             return readOnly ? outsideUntouched() : "the file outside Tandrel lost its read-only";
         },
         .release = [] { SetFileAttributesA("outside.dat", FILE_ATTRIBUTE_NORMAL); },
         .tandrel = afterALinkAtTheTemporaryName(),
         .gameFolder = {offhand::holsterStateFolder, "outside.dat"}},
#else
        // Under wine 8 these cannot be made from a Windows program: its emulation of access
        // control lists refuses opens that Windows allows, and the owner's own changes.
        {.name = "WriteOnly",
         .after = newText,
         .setUp = makeWriteOnly,
         .check = []() -> std::string {
             // The file must stay unreadable: a save that made it anew with an ordinary mode, or
             // widened its mode to get at it, fails here.
             return opensForReading(statePath) ? "the state file can be read now" : "";
         },
         .release = undoWriteOnly},
        {.name = "NoNewFileCanBeMadeInTheFolder",
         .after = newText,
         .setUp = closeTheFolder,
         .release = openTheFolder},
        {.name = "ItsOwnMode",
         .after = newText,
         .setUp =
             [] {
                 setMode(statePath, ownMode);
                 return nothingToDo();
             },
         .check = [] { return modeIs(statePath, ownMode); }},
        {.name = "TheFileIsASymbolicLink",
         .after = newText,
         .setUp =
             [] {
                 fs::rename(statePath, "real.dat");
                 fs::create_symlink("../real.dat", statePath);
                 return nothingToDo();
             },
         .check = []() -> std::string {
             return fs::is_symlink(statePath) && bytesOf("real.dat") == newState
                        ? ""
                        : "the link was cut or its file not updated";
         },
         .gameFolder = {offhand::holsterStateFolder, "real.dat"}},
        {.name = "TheFileIsALinkToNothing",
         .after = newText,
         .setUp =
             [] {
                 // The link dangles, so nothing can be read through it; a write that follows it
                 // makes real.dat in the game folder, and the check wants that file there with the
                 // link still in place.
                 fs::remove(statePath);
                 fs::create_symlink("../real.dat", statePath);
                 return nothingToDo();
             },
         .check = []() -> std::string {
             return fs::is_symlink(statePath) && bytesOf("real.dat") == newState
                        ? ""
                        : "the link was cut or its file not made";
         },
         .gameFolder = {offhand::holsterStateFolder, "real.dat"}},
        // A full disk for a plain write: every write to /dev/full fails.
        {.name = "TheFileIsALinkToDevFull",
         .after = unchecked,
         .setUp =
             [] {
                 // The device can be opened but keeps no bytes, so there is no text to compare and
                 // the row is `unchecked`; the check looks at the link and the device instead.
                 fs::remove(statePath);
                 fs::create_symlink("/dev/full", statePath);
                 return nothingToDo();
             },
         .check = []() -> std::string {
             // The device itself is checked too, because a save run as root that replaced the
             // link's target would leave an ordinary file at /dev/full for the whole system.
             return fs::is_symlink(statePath) && fs::read_symlink(statePath) == "/dev/full" &&
                            fs::is_character_file("/dev/full")
                        ? ""
                        : "the link or the device is gone";
         }},
        {.name = "TheTemporaryNameIsASymbolicLinkToAFileOutside",
         .after = newText,
         .setUp =
             [] {
                 write("outside.dat", outsideText);
                 fs::create_symlink("../outside.dat", tempPath);
                 return nothingToDo();
             },
         .check = outsideUntouched,
         .gameFolder = {offhand::holsterStateFolder, "outside.dat"}},
#endif
    };
    return rows;
}

}  // namespace

// GoogleTest finds this by the type's namespace and prints a row by its name instead of dumping
// its bytes.
void PrintTo(const FileSituation& situation, std::ostream* out) {
    *out << situation.name;
}

// Gives nullptr or the reason, as a setUp does, so a caller can pass it on. The target is stored
// as text and read from the link's folder, not from the working directory.
const char* makeSymbolicLink(const std::string& target, const char* link) {
#if defined(_WIN32)
    return windowsSymbolicLink(target, link);
#else
    std::error_code refused;
    fs::create_symlink(target, link, refused);
    return refused ? "symbolic links cannot be made here" : nullptr;
#endif
}

// Built once, at the first call, and kept to the end, so references to rows stay valid. Building
// touches none of the files; that waits for each setUp. The first call must come after this file's
// own statics are initialized, since a row reads packageNotePath.
const std::vector<FileSituation>& fileSituations() {
    static const std::vector<FileSituation> rows = makeSituations();
    return rows;
}

// Call it once, after a save in a situation whose setUp gave nullptr; "" means that all is as the
// row says, otherwise the faults are joined by "; ". The order is fixed: `check` first, while the
// attributes, modes and handles are still in place, then `release`, then the reading, which a lock
// or a write-only mode would prevent.
std::string checkAfterSave(const FileSituation& situation) {
    std::string faults = situation.check != nullptr ? situation.check() : "";
    if (situation.release != nullptr) {
        situation.release();
    }
    const auto add = [&](const std::string& fault) {
        faults += (faults.empty() ? "" : "; ") + fault;
    };
    const auto bytes = sim::readStateFile();
    switch (situation.after) {
        case AfterSave::newText:
        case AfterSave::oldText: {
            const char* expected = situation.after == AfterSave::newText ? newState : oldState;
            // An empty optional differs from any text, so a state file that cannot be read is
            // reported here as "(no file)".
            if (bytes != expected) {
                add(std::string("the state file holds \"") + bytes.value_or("(no file)") +
                    "\", not \"" + expected + "\"");
            }
            break;
        }
        case AfterSave::folder:
            if (!fs::is_directory(statePath)) {
                add("the folder in the file's place is gone");
            }
            break;
        case AfterSave::nothing:
        case AfterSave::unchecked:
            break;
    }
    // Compared for every row, `nothing` and `unchecked` included, so a temporary file left behind
    // by the save is a fault even where the content is not looked at.
    if (names(offhand::holsterStateFolder) != situation.tandrel) {
        add("Tandrel holds " + joined(names(offhand::holsterStateFolder)) + ", not " +
            joined(situation.tandrel));
    }
    if (names(".") != situation.gameFolder) {
        add("the game folder holds " + joined(names(".")) + ", not " +
            joined(situation.gameFolder));
    }
    return faults;
}

}  // namespace testing_support
