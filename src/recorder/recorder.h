// The recording layer of the recorder build: everything the plug-in asks of the host and
// every answer it reads, each load and save of the state file, frame by frame, folded and
// written to Tandrel/offhand-recording.txt (see recording_format.h). recorder_hooks.cpp
// calls it from around the host's operations; nothing here makes a host call or touches the
// state file, and nothing throws. A steady frame allocates nothing and opens nothing: frames
// are kept in fixed buffers and the text is written out, if there is any, at frame ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace offhand::recorder {

// The DLL was loaded: a fresh recorder, as a fresh load has fresh statics (the natively linked
// recorder sees several loads in one process).
void onLoad() noexcept;
// The host called the script entry. The first call opens the recording and writes its
// header; where the file cannot be made, nothing is recorded from then on. Where something else
// has the recording's name (a link, a file's second name), nothing is written through it: the
// recording ends with "stopped NAME-TAKEN" where a file of its own can take the name's place.
void onEntry() noexcept;

// The plain plug-in runs in the same game, and the plug-in stands aside: the recording, made
// where it was not yet, ends with "stopped PLAIN-LOADED", and nothing is recorded after it.
void onStandAside() noexcept;

// One native call: its hash, each slot pushed, then the result buffer (read before the plug-in
// reads it, and before any other host call).
void onNativeInit(std::uint64_t hash) noexcept;
void onNativePush(std::uint64_t slot) noexcept;
void onNativeCall(const void* result) noexcept;

// The script's wait, which ends a frame: the frame is folded and written out.
void onWait(std::uint32_t time) noexcept;

// A load of the state file: begun, the file opened (not when it did not open), the bytes as the
// plug-in reads them (in any number of pieces, none for an empty file), ended. Of a long read
// the first 64 KiB are kept and the rest counted ("load "BYTES" LOAD-LIMIT N").
void onLoadBegin() noexcept;
bool loadInProgress() noexcept;
void onLoadOpened() noexcept;
void onLoadBytes(const char* bytes, std::size_t size) noexcept;
void onLoadEnd() noexcept;
// A save, with the bytes the plug-in asks to be written.
void onSave(std::string_view bytes) noexcept;

// The plug-in unregisters (unload or process end): folded frames still counted are written
// and the file is closed. May run on another thread than the script.
void onUnregister() noexcept;

// True while the file is open and being written.
bool recording() noexcept;
// While paused, calls pass unrecorded (the benchmarks replay bare native sequences so), and a
// script start opens nothing (the tests play the plug-in without a recorder so); a load of the
// DLL leaves it as it is.
void setPaused(bool paused) noexcept;

}  // namespace offhand::recorder
