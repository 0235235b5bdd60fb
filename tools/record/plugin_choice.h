// The plug-in as the recorder's programs load it: in the Windows build a DLL chosen by name
// from beside the program (the recorder, or the plain DLL to hold it against), natively the
// plug-in linked in (a recorder when the program links offhand_recorder). After each unload the
// recording can be kept: the game folder goes with the ride.
#pragma once

#include <filesystem>
#include <string>

namespace offhand_record {

inline constexpr const char* recorderFile = "OffHandHolster-recorder.asi";
inline constexpr const char* plainFile = "OffHandHolster.asi";

// The DLL that sim::loadPlugin loads (Windows build); the recorder unless chosen otherwise.
void choosePlugin(const std::string& fileName);
// Where each unload copies Tandrel/offhand-recording.txt to; empty: nowhere.
void keepRecordingAt(const std::filesystem::path& path);
// Why the last unload kept no recording, or "" where it kept one or had none to keep. `made`:
// the game folder held a recording, which did not land (a destination that is a folder or in
// none, a full disk): the program's own failure, not the recorder's.
struct KeepFailure {
    std::string why;
    bool made = false;
};
const KeepFailure& keepFailure();

}  // namespace offhand_record
