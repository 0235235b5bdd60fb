// The recorder build's seams. Its link sends the plug-in's calls of the host's operations and
// of the state file's load, re-read and save here instead (GNU ld --wrap, listed beside the
// target in CMake); each passes the call on unchanged, to __real_ (the original), and tells the
// recording layer what went in and what came back. The plug-in's own code is compiled as in
// the plain DLL, which has none of this.
#include <istream>
#include <locale>
#include <streambuf>

#include "src/host/host_api.h"
#include "src/persistence/holster_state.h"
#include "src/persistence/holster_state_file.h"
#include "src/recorder/recorder.h"

// The symbols as the compiler names them; DWORD is unsigned long on Windows only.
#if defined(_WIN32)
#define OFFHAND_SCRIPT_WAIT "_Z10scriptWaitm"
#else
#define OFFHAND_SCRIPT_WAIT "_Z10scriptWaitj"
#endif
#define OFFHAND_SCRIPT_REGISTER "_Z14scriptRegisterP11HINSTANCE__PFvvE"
#define OFFHAND_SCRIPT_UNREGISTER "_Z16scriptUnregisterP11HINSTANCE__"
#define OFFHAND_NATIVE_INIT "_Z10nativeInity"
#define OFFHAND_NATIVE_PUSH "_Z12nativePush64y"
#define OFFHAND_NATIVE_CALL "_Z10nativeCallv"
#define OFFHAND_RUN_CONTROLLER "_ZN7offhand20runHolsterControllerEv"
#define OFFHAND_LOAD_STATE "_ZN7offhand16loadHolsterStateERNS_12HolsterStateE"
#define OFFHAND_READ_STATE "_ZN7offhand26readHolsterStateIfReadableERNS_12HolsterStateE"
#define OFFHAND_SAVE_STATE "_ZN7offhand16saveHolsterStateENS_4HashEbb"
#define OFFHAND_PARSE_STATE "_ZN7offhand17parseHolsterStateERSiRNS_12HolsterStateE"

namespace offhand::recorder_seams {

using offhand::Hash;
using offhand::HolsterState;
using offhand::StateFileRead;

void realScriptRegister(HINSTANCE, void (*)()) __asm__("__real_" OFFHAND_SCRIPT_REGISTER);
void realScriptUnregister(HINSTANCE) __asm__("__real_" OFFHAND_SCRIPT_UNREGISTER);
void realScriptWait(DWORD) __asm__("__real_" OFFHAND_SCRIPT_WAIT);
void realNativeInit(UINT64) __asm__("__real_" OFFHAND_NATIVE_INIT);
void realNativePush64(UINT64) __asm__("__real_" OFFHAND_NATIVE_PUSH);
UINT64* realNativeCall() __asm__("__real_" OFFHAND_NATIVE_CALL);
[[noreturn]] void realRunHolsterController() __asm__("__real_" OFFHAND_RUN_CONTROLLER);
void realLoadHolsterState(HolsterState&) noexcept __asm__("__real_" OFFHAND_LOAD_STATE);
StateFileRead realReadHolsterStateIfReadable(HolsterState&) noexcept
    __asm__("__real_" OFFHAND_READ_STATE);
void realSaveHolsterState(Hash, bool, bool) noexcept __asm__("__real_" OFFHAND_SAVE_STATE);
bool realParseHolsterState(std::istream&, HolsterState&) __asm__("__real_" OFFHAND_PARSE_STATE);

void scriptRegister(HINSTANCE, void (*)()) __asm__("__wrap_" OFFHAND_SCRIPT_REGISTER);
void scriptUnregister(HINSTANCE) __asm__("__wrap_" OFFHAND_SCRIPT_UNREGISTER);
void scriptWait(DWORD) __asm__("__wrap_" OFFHAND_SCRIPT_WAIT);
void nativeInit(UINT64) __asm__("__wrap_" OFFHAND_NATIVE_INIT);
void nativePush64(UINT64) __asm__("__wrap_" OFFHAND_NATIVE_PUSH);
UINT64* nativeCall() __asm__("__wrap_" OFFHAND_NATIVE_CALL);
[[noreturn]] void runHolsterController() __asm__("__wrap_" OFFHAND_RUN_CONTROLLER);
void loadHolsterState(HolsterState&) noexcept __asm__("__wrap_" OFFHAND_LOAD_STATE);
StateFileRead readHolsterStateIfReadable(HolsterState&) noexcept
    __asm__("__wrap_" OFFHAND_READ_STATE);
void saveHolsterState(Hash, bool, bool) noexcept __asm__("__wrap_" OFFHAND_SAVE_STATE);
bool parseHolsterState(std::istream&, HolsterState&) __asm__("__wrap_" OFFHAND_PARSE_STATE);

// Process attach: the registration is the first thing a loaded DLL does.
void scriptRegister(HINSTANCE module, void (*entry)()) {
    recorder::onLoad();
    realScriptRegister(module, entry);
}

// Once the host has the script no more, it will not run again: the file can be closed.
void scriptUnregister(HINSTANCE module) {
    realScriptUnregister(module);
    recorder::onUnregister();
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

// scriptMain's one call: where the host enters the script, at every start.
void runHolsterController() {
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
// on the way: the parse reads the same bytes from the same open file, in the same order.
class LoadTee final : public std::streambuf {
  public:
    explicit LoadTee(std::streambuf* source) : source_(source) {}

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
    std::streambuf* source_;
    char chunk_[256];
};

// The stream gets its own buffer and state back, whatever the parse does.
class TeeInstalled {
  public:
    TeeInstalled(std::istream& in, LoadTee& tee) : in_(in), state_(in.rdstate()) {
        source_ = in.rdbuf(&tee);
        in.clear(state_);
    }
    ~TeeInstalled() {
        const std::ios::iostate after = in_.rdstate();
        in_.rdbuf(source_);
        in_.clear(after);
    }
    TeeInstalled(const TeeInstalled&) = delete;
    TeeInstalled& operator=(const TeeInstalled&) = delete;

  private:
    std::istream& in_;
    std::ios::iostate state_;
    std::streambuf* source_ = nullptr;
};

}  // namespace

bool parseHolsterState(std::istream& in, HolsterState& state) {
    if (!recorder::loadInProgress() || in.rdbuf() == nullptr) {
        return realParseHolsterState(in, state);
    }
    recorder::onLoadOpened();  // the plug-in's stream opened the file: parsed only then
    LoadTee tee(in.rdbuf());
    const TeeInstalled installed(in, tee);
    return realParseHolsterState(in, state);
}

}  // namespace offhand::recorder_seams
