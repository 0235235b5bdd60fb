// The recorder build's seams. Its link sends the plug-in's calls of the host's operations and
// of the state file's load, re-read and save here instead (GNU ld --wrap, with the one list of
// the wrapped symbols in cmake/recorder_targets.cmake); each passes the call on unchanged, to
// __real_ (the original), and tells the recording layer what went in and what came back. The
// plug-in's own code is compiled as in the plain DLL, which has none of this.
#include <istream>
#include <locale>
#include <streambuf>

#include "src/host/host_api.h"
#include "src/persistence/holster_state.h"
#include "src/persistence/holster_state_file.h"
#include "src/platform/plain_plugin.h"
#include "src/platform/recorder_claim.h"
#include "src/recorder/recorder.h"

// The symbols, as the compiler names them, from that list (OFFHAND_RECORDER_WRAPPED).
#if !defined(OFFHAND_WRAPPED_SCRIPT_REGISTER) || !defined(OFFHAND_WRAPPED_SCRIPT_UNREGISTER) || \
    !defined(OFFHAND_WRAPPED_SCRIPT_WAIT) || !defined(OFFHAND_WRAPPED_NATIVE_INIT) ||           \
    !defined(OFFHAND_WRAPPED_NATIVE_PUSH) || !defined(OFFHAND_WRAPPED_NATIVE_CALL) ||           \
    !defined(OFFHAND_WRAPPED_RUN_CONTROLLER) || !defined(OFFHAND_WRAPPED_LOAD_STATE) ||         \
    !defined(OFFHAND_WRAPPED_READ_STATE) || !defined(OFFHAND_WRAPPED_SAVE_STATE) ||             \
    !defined(OFFHAND_WRAPPED_PARSE_STATE)
#error "a hook's symbol is missing from OFFHAND_RECORDER_WRAPPED (cmake/recorder_targets.cmake)"
#endif

namespace offhand::recorder_seams {

using offhand::Hash;
using offhand::HolsterState;
using offhand::StateFileRead;

// One seam: the hook NAME, which the link calls in place of the function (__wrap_SYMBOL), and
// REAL, the function itself (__real_SYMBOL), both of the type RETURNS PARAMETERS.
#define OFFHAND_SEAM(RETURNS, NAME, REAL, PARAMETERS, SYMBOL) \
    RETURNS REAL PARAMETERS __asm__("__real_" SYMBOL);        \
    RETURNS NAME PARAMETERS __asm__("__wrap_" SYMBOL)

OFFHAND_SEAM(void, scriptRegister, realScriptRegister, (HINSTANCE, void (*)()),
             OFFHAND_WRAPPED_SCRIPT_REGISTER);
OFFHAND_SEAM(void, scriptUnregister, realScriptUnregister, (HINSTANCE),
             OFFHAND_WRAPPED_SCRIPT_UNREGISTER);
OFFHAND_SEAM(void, scriptWait, realScriptWait, (DWORD), OFFHAND_WRAPPED_SCRIPT_WAIT);
OFFHAND_SEAM(void, nativeInit, realNativeInit, (UINT64), OFFHAND_WRAPPED_NATIVE_INIT);
OFFHAND_SEAM(void, nativePush64, realNativePush64, (UINT64), OFFHAND_WRAPPED_NATIVE_PUSH);
OFFHAND_SEAM(UINT64*, nativeCall, realNativeCall, (), OFFHAND_WRAPPED_NATIVE_CALL);
OFFHAND_SEAM([[noreturn]] void, runHolsterController, realRunHolsterController, (),
             OFFHAND_WRAPPED_RUN_CONTROLLER);
OFFHAND_SEAM(void, loadHolsterState, realLoadHolsterState, (HolsterState&) noexcept,
             OFFHAND_WRAPPED_LOAD_STATE);
OFFHAND_SEAM(StateFileRead, readHolsterStateIfReadable, realReadHolsterStateIfReadable,
             (HolsterState&) noexcept, OFFHAND_WRAPPED_READ_STATE);
OFFHAND_SEAM(void, saveHolsterState, realSaveHolsterState, (Hash, bool, bool) noexcept,
             OFFHAND_WRAPPED_SAVE_STATE);
OFFHAND_SEAM(bool, parseHolsterState, realParseHolsterState, (std::istream&, HolsterState&),
             OFFHAND_WRAPPED_PARSE_STATE);

// Process attach: the registration is the first thing a loaded DLL does.
void scriptRegister(HINSTANCE module, void (*entry)()) {
    recorder::onLoad();
    realScriptRegister(module, entry);
}

// Once the host has the script no more, it will not run again: the file can be closed.
void scriptUnregister(HINSTANCE module) {
    realScriptUnregister(module);
    recorder::onUnregister();
    platform::releaseRecording();
}

void scriptWait(DWORD waitTime) {
    recorder::onWait(static_cast<std::uint32_t>(waitTime));
    realScriptWait(waitTime);
}

void nativeInit(UINT64 hash) {
    recorder::onNativeInit(hash);
    realNativeInit(hash);
}

void nativePush64(UINT64 value) {
    recorder::onNativePush(value);
    realNativePush64(value);
}

UINT64* nativeCall() {
    UINT64* result = realNativeCall();
    recorder::onNativeCall(result);
    return result;
}

namespace {

[[noreturn]] void onlyWait() {
    constexpr DWORD standAsideWait = 1000;  // nothing to do: the host need not resume it often
    for (;;) {
        realScriptWait(standAsideWait);
    }
}

}  // namespace

// scriptMain's one call: where the host enters the script, at every start. Beside another copy
// of the recorder build whose script started first, this one stands aside for the rest of the
// game and only waits: the recording's name is that copy's, so it opens nothing and the other's
// recording stays whole. Beside the plain plug-in, which already offers the prompts and saves
// the state file, the recorder stands aside too, and says so in its recording. Asked here and
// not at load, where a recorder loaded before the plain plug-in would not see it yet: the host
// loads the folder's plug-ins, in whatever order, before it runs a script. One loaded after
// this script has started is seen at the script's next start only.
void runHolsterController() {
    if (platform::anotherRecorderRuns()) {
        onlyWait();
    }
    if (platform::plainPluginLoaded()) {
        recorder::onStandAside();
        onlyWait();
    }
    recorder::onEntry();
    realRunHolsterController();
}

void loadHolsterState(HolsterState& state) noexcept {
    recorder::onLoadBegin();
    realLoadHolsterState(state);
    recorder::onLoadEnd();
}

StateFileRead readHolsterStateIfReadable(HolsterState& state) noexcept {
    recorder::onLoadBegin();
    const StateFileRead read = realReadHolsterStateIfReadable(state);
    recorder::onLoadEnd();
    return read;
}

void saveHolsterState(Hash component, bool worn, bool previous) noexcept {
    const StateText text = formatHolsterState(component, worn, previous);
    recorder::onSave(std::string_view(text.bytes, text.size));
    realSaveHolsterState(component, worn, previous);
}

namespace {

// Hands on what the plug-in's stream reads from the state file and shows it to the recording
// on the way: the parse reads the same bytes from the same open file, in the same order. It
// stands in for the stream's buffer while it lives; the stream then gets its own buffer and
// state back, whatever the parse does.
class LoadTee final : public std::streambuf {
  public:
    explicit LoadTee(std::istream& in) : in_(in), source_(in.rdbuf()) {
        const std::ios::iostate state = in.rdstate();
        in.rdbuf(this);
        in.clear(state);
    }
    ~LoadTee() override {
        const std::ios::iostate after = in_.rdstate();
        in_.rdbuf(source_);
        in_.clear(after);
    }
    LoadTee(const LoadTee&) = delete;
    LoadTee& operator=(const LoadTee&) = delete;

  protected:
    int_type underflow() override {
        const std::streamsize got = source_->sgetn(chunk_, sizeof chunk_);
        if (got <= 0) {
            return traits_type::eof();
        }
        recorder::onLoadBytes(chunk_, static_cast<std::size_t>(got));
        setg(chunk_, chunk_, chunk_ + got);
        return traits_type::to_int_type(chunk_[0]);
    }
    void imbue(const std::locale& locale) override { source_->pubimbue(locale); }

  private:
    std::istream& in_;
    std::streambuf* source_;
    char chunk_[256];
};

}  // namespace

bool parseHolsterState(std::istream& in, HolsterState& state) {
    if (!recorder::loadInProgress() || in.rdbuf() == nullptr) {
        return realParseHolsterState(in, state);
    }
    recorder::onLoadOpened();  // the plug-in's stream opened the file: parsed only then
    LoadTee tee(in);
    return realParseHolsterState(in, state);
}

}  // namespace offhand::recorder_seams
