// An independent model of the plug-in's start-up and frames: from the world's answers and the
// state file, the exact host calls and file events that the plug-in must make.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frame_model {

// One 64-bit argument slot as expected.
struct Slot {
    enum class Kind {
        value,    // these exact 64 bits
        text,     // the address of zero-terminated text equal to `text`
        address,  // a caller's buffer: any nonzero address; slots with the same tag in one frame
                  // (or in one start-up) must carry the same address
    };
    Kind kind = Kind::value;
    std::uint64_t value = 0;
    std::string text;
    int addressTag = 0;
};

// One thing the plug-in does, in order.
struct Event {
    enum class Kind {
        native,     // a native call: nativeInit(hash), one nativePush64 per slot, nativeCall
        wait,       // scriptWait(waitTime)
        fileRead,   // the state file was opened and read; `bytes` is its whole content
        fileWrite,  // the state file's content became `bytes` through a save
    };
    Kind kind = Kind::native;
    std::uint64_t hash = 0;
    std::vector<Slot> slots;
    std::uint32_t waitTime = 0;
    std::string bytes;
};

// "Tandrel/donotedit.dat" and its folder as the plug-in finds them; changed by saves.
struct StateFile {
    enum class Entry { none, regularFile, folder };
    bool folderExists = true;   // the folder "Tandrel"
    Entry entry = Entry::none;  // what stands at the file's path
    bool readable = true;       // a regular file that may be opened for reading
    bool writable = true;       // a regular file that may be opened for writing
    std::string bytes;          // a regular file's content
};

// The three persisted values, as the model holds them.
struct HolsterState {
    std::uint32_t holsterComponent = 0;
    bool offHandWorn = false;
    bool previousWorn = false;
    friend bool operator==(const HolsterState&, const HolsterState&) = default;
};

// The game's answers. Every native's result is given here; the model never computes one itself.
struct Answers {
    std::function<std::uint32_t(std::string_view)> hashOfName;  // the game's hash of a name
};

// What the game answers at start-up.
struct StartWorld {
    Answers answers;
    std::int32_t promptIds[2] = {0, 0};   // results of the two promptRegisterBegin calls, in order
    std::uint64_t gameTexts[2] = {0, 0};  // results of the two createVarString calls, in order
};

// What the game answers during one frame (the same answer each time a native is asked in it).
struct FrameWorld {
    Answers answers;
    std::int32_t ped = 0;                 // playerPed, every call in the frame
    std::int32_t horse = 0;               // playerHorse(0)
    float playerPosition[3] = {0, 0, 0};  // entityCoords(ped, 1, 0)
    float horsePosition[3] = {0, 0, 0};   // entityCoords(horse, 1, 0)
    float distance = 0;                   // distanceBetweenCoords(...)
    std::int32_t promptGroup = 0;         // promptGroupOfEntity(horse)
    bool wearingLeftHolster = false;      // isWearingCategory(ped, hash of "holsters_left")
    bool refreshBlocked = false;          // variationRefreshBlocked()
    std::int32_t componentCount = 0;      // componentCount(ped)
    std::vector<std::uint32_t>
        components;  // componentAtIndex(ped, i, ...) for i = 0, 1, ...; 0 past the end
    std::function<bool(std::string_view)> dictionaryExists;  // animDictExists(name)
    bool removeCompleted = false;                            // promptHoldCompleted(removePrompt, 0)
    bool retrieveCompleted = false;  // promptHoldCompleted(retrievePrompt, 0)
};

class FrameModel {
  public:
    // The script's start-up, up to (not including) the first frame. `file` is changed as the
    // plug-in's file operations change it.
    std::vector<Event> startUp(const StartWorld& world, StateFile& file);
    // One whole frame, ending with its scriptWait.
    std::vector<Event> frame(const FrameWorld& world, StateFile& file);

    const HolsterState& state() const { return state_; }

  private:
    HolsterState state_;
    std::int32_t removePrompt_ = 0;
    std::int32_t retrievePrompt_ = 0;
};

}  // namespace frame_model
