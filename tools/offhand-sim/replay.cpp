// The replay: each recorded frame's answers handed to the plug-in through the game double's
// replay host, the frame told by the ride's timeline, and its calls compared with the recorded
// ones; the run stops at the first frame that differs.
#include "tools/offhand-sim/replay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "sim/replay_host.h"
#include "src/holster/game_identifiers.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/quoted_text.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/replay_summary.h"
#include "tools/offhand-sim/shown_text.h"

namespace offhand_sim {
namespace {

namespace rec = offhand::recording;
namespace natives = offhand::natives;
using offhand::recording::RecordedFrame;
using offhand::recording::RecordedItem;
using Type = RecordedItem::Type;

// Replays a recording against the plug-in and turns the outcome into an exit code. Replay::play()
// finds the state file at the start, prints the heading and lets playFrames() hand the frames one
// by one to the replay host, which the timeline then runs. After each frame, what the host
// followed is compared with the recorded items, and the first mismatch ends the run. The game
// double is global state shared by all of this: play() resets it before the run and again before
// it returns, so anything read from it for the report has to be read before that last reset.
std::uint32_t low32(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}

// A recorded call of that native with all of its arguments.
bool isNative(const RecordedItem& item, const offhand::NativeInfo& native) {
    // Checking the argument count here lets callers index the arguments by the catalogue's
    // parameters without a check of their own.
    return item.type == Type::native && item.call.hash == native.hash &&
           item.call.args.size() == native.params.size();
}

std::string replayedText(const RecordedItem& item) {
    // itemText() would give "(no native)" for such a call, which says too little when it is what
    // the plug-in did.
    if (item.type == Type::native && item.call.info() == nullptr) {
        return "a native the plug-in's catalogue does not have";
    }
    return itemText(item);
}

// Everything is kept as text, because a recorded frame stays as it is only until the next frame is
// read, and a Difference outlives that.
struct Difference {
    std::size_t position = 0;  // in the recorded frame, loads counted
    std::int64_t line = 0;
    std::string recorded;
    std::string replayed;
    std::vector<std::string> before;  // the few calls before it, alike in both
};

constexpr std::size_t contextCalls = 3;

// `position` may be one past the last item, when the plug-in did more than was recorded, but no
// further: the loop below reads recorded[position - 1] unchecked. In a frame of 5 items, position
// 5 is told with the line of item 4; an empty frame has no line and gives 0.
Difference at(const RecordedFrames& frames, std::size_t position, std::string what,
              std::string replayed) {
    const RecordedFrame& recorded = frames.frame();
    Difference difference{
        position,
        recorded.empty() ? 0 : frames.lineOf(recorded[std::min(position, recorded.size() - 1)]),
        std::move(what),
        std::move(replayed),
        {}};
    // Walks back from the difference and inserts at the front, so the calls come out in recorded
    // order. Loads are passed over without using up a place: for call, load, call, call and
    // position 4, items 0, 2 and 3 are kept.
    for (std::size_t i = position; i > 0 && difference.before.size() < contextCalls; --i) {
        if (recorded[i - 1].type != Type::load) {
            difference.before.insert(difference.before.begin(), itemText(recorded[i - 1]));
        }
    }
    return difference;
}

// The plug-in's last doing in the frame just replayed, in the recording's terms.
std::optional<RecordedItem> lastDoing() {
    // Read from the newest event back; events that have no form in a recording are passed over.
    const auto& trace = sim::gameDouble().trace;
    for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
        if (auto item = sim::recordedItemOf(*it)) {
            return item;
        }
    }
    return std::nullopt;
}

// Where the frame just replayed left the recorded one, as the game double followed it: at the
// doing that ended the frame, or (a whole recorded frame) where the plug-in's frame ended
// before the recorded one did. A frame that the recording ends inside is followed up to its cut.
std::optional<Difference> firstDifference(const RecordedFrames& frames,
                                          const sim::ReplayedFrame& replay) {
    const RecordedFrame& recorded = frames.frame();
    const std::size_t next = sim::nextFollowedItem(replay);
    if (replay.left) {
        // The plug-in went on past the point where the file is cut, and the recording cannot say
        // whether that was right. With 4 items before the cut and all 4 followed, a fifth call is
        // no difference.
        if (next == recorded.size() && !replay.complete) {
            return std::nullopt;
        }
        const std::optional<RecordedItem> made = lastDoing();
        return at(frames, next,
                  next == recorded.size() ? "nothing more: the frame has ended"
                                          : itemText(recorded[next]),
                  made ? replayedText(*made) : "nothing");
    }
    // The plug-in never strayed but stopped early, for example after 4 of 6 recorded items. Only a
    // whole recorded frame is held to this.
    if (next < recorded.size() && replay.complete) {
        return at(frames, next, itemText(recorded[next]),
                  "nothing more: the plug-in's frame has ended");
    }
    return std::nullopt;
}

// The first distance answer in the frame counts; a frame without one keeps the distance from
// before. The slot's low 32 bits are the float's own bits, so they are reinterpreted, not
// converted: 0x3F800000 is 1.0.
float recordedDistance(const RecordedFrame& frame, float before) {
    for (const RecordedItem& item : frame) {
        if (isNative(item, natives::distanceBetweenCoords)) {
            return std::bit_cast<float>(low32(item.call.answer[0]));
        }
    }
    return before;
}

// "1 frame", "2 frames".
std::string counted(long long count, const std::string& what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// An empty file is still a file and is shown as an empty quoted text; only a missing value means
// that there is none.
std::string stateFileText(const std::optional<std::string>& bytes) {
    return bytes ? "state file " + shownRecorded(offhand::quoting::quotedText(*bytes))
                 : "no state file";
}

class Replay {
  public:
    Replay(const Recording& recording, const RideOptions& options, std::ostream& out)
        : recording_(recording), options_(options), out_(out), timeline_(options, out) {
        // Done in the body because host_ is declared after timeline_, and so is constructed after
        // it.
        timeline_.followReplay(&host_);
    }

    int play() {
        sim::GameFolder folder(true);
        sim::resetGameDouble();
        sim::GameDouble& d = sim::gameDouble();
        d.recording = true;
        d.fileEvents = true;

        std::optional<std::string> start;
        try {
            // Reading the first frame can already be interrupted. No plug-in is loaded and no
            // frame has run yet, so there is nothing to unload and 0 frames are told.
            start = firstLoad();
        } catch (const Stopped& stopped) {
            return interrupted(stopped, 0);
        }
        // Set before the first frame, so that a first load of these same bytes is not told as a
        // change of the file.
        timeline_.stateFileIs(start);
        const std::string heading =
            "Recording " + recording_.name + ": plug-in " + headerField(recording_.plugin) +
            ", started " + headerField(recording_.started) + ", " +
            counted(recording_.frames, "frame") + ", " + stateFileText(start) + " at the start";
        out_ << heading << "\n";
        if (options_.picture != nullptr) {
            options_.picture->heading(heading);
        }
        out_ << " frame  distance  what happened\n";

        // Sends out the lines so far before a progress display can write.
        out_.flush();
        makeProgress(progress_, options_, out_, recording_.frames, true);
        if (progress_) {
            timeline_.showProgress(&*progress_);
        }
        // Filled in by playFrames() through a reference, not returned, so that endFrames can
        // unload the plug-in even when playFrames() throws.
        HINSTANCE module = nullptr;
        // However the frames end, the plug-in goes before the end is told.
        const auto endFrames = [&] {
            // An exception may leave playFrames() while the host still points at a frame, and that
            // frame is destroyed with the function's locals. The host has to let go of it before
            // the plug-in is unloaded.
            host_.replayFrame(nullptr);
            if (module != nullptr) {
                sim::unloadPlugin(module);
            }
            if (progress_) {
                progress_->clear();
            }
        };
        std::optional<Difference> difference;
        try {
            difference = playFrames(module);
        } catch (const Stopped& stopped) {
            endFrames();
            return interrupted(stopped, timeline_.frames());
        } catch (...) {  // the run's own failure
            // Cleans up as the other ways out do, then passes the failure on to the caller instead
            // of giving an exit code.
            endFrames();
            sim::resetGameDouble();
            throw;
        }
        endFrames();

        const int played = timeline_.frames();
        // The dual wield state comes from the game double's world, so this line is built before
        // the reset further down.
        const std::string ending = "End after " + counted(played, "frame") + ": dual wield " +
                                   dualWield() + ", " + stateFileText(timeline_.stateFile());
        out_ << ending << "\n";
        if (options_.picture != nullptr) {
            showTheEnd(ending);
        }
        // A difference has already been told by playFrames(), at the moment it was found.
        if (!difference) {
            tellTheEnd(played);
        }
        out_ << "What the recorded game did that the game double never does:\n";
        out_.flush();
        std::vector<std::string> findings;
        try {
            findings = beyondTheDouble(recording_, playedCalls_, foundInPicture());
        } catch (const Stopped& stopped) {
            return interrupted(stopped, played, ", while the recording was looked through");
        }
        for (const std::string& finding : findings) {
            out_ << "  " << shownRecorded(finding) << "\n";
        }
        if (findings.empty()) {
            out_ << "  nothing: every answer is one that the game double gives\n";
        }
        sim::resetGameDouble();
        // A difference outranks a cut: a cut recording whose frames differ gives exitDiffered, and
        // exitCut means that it matched as far as it goes. A recording that the recorder closed
        // itself, with nothing cut, counts as matched.
        return difference ? exitDiffered : recording_.cut.empty() ? exitMatched : exitCut;
    }

  private:
    // The exit code is the one that the stop carries. `during` adds where the run was when every
    // frame had already been played.
    int interrupted(const Stopped& stopped, long long played, std::string_view during = "") {
        out_ << "Interrupted after " << counted(played, "frame") << during << "\n";
        sim::resetGameDouble();
        return stopped.exitCode;
    }

    static std::string headerField(const std::string& text) {
        return text.empty() ? "(not in the file)" : shownRecorded(text);
    }

    // The recording's whole length on the picture's axis, and where it is cut or stopped.
    void showTheEnd(const std::string& ending) {
        Picture& picture = *options_.picture;
        picture.ending(ending);
        picture.extendTo(recording_.frames);
        // A file can be both stopped and cut, as when zero bytes follow the recorder's closing
        // line; the cut is then the one shown.
        if (!recording_.cut.empty()) {
            picture.cut(recording_.frames, recording_.cut);
        } else if (!recording_.stoppedFor.empty()) {
            picture.cut(recording_.frames, "the recorder stopped: " + recording_.stoppedFor);
        }
    }

    // Without a picture there is no callback at all. With one, the callback holds its own copy of
    // the picture pointer and does not depend on this object.
    FoundInFrames foundInPicture() const {
        if (options_.picture == nullptr) {
            return nullptr;
        }
        return
            [picture = options_.picture](std::string_view native, long long first, long long last) {
                picture->found(native, first, last);
            };
    }

    // How the recording ends, when every frame matched as far as it goes.
    void tellTheEnd(int played) {
        // The reader accepts just the six reasons handled in this chain. A recording without a
        // closing line has an empty reason and goes straight on to the counts.
        if (recording_.stoppedFor == rec::word::sizeLimitReason) {
            out_ << "The recording stopped at its size limit after frame " << recording_.frames
                 << ".\n";
        } else if (recording_.stoppedFor == rec::word::frameLimitReason) {
            out_ << "The recording stopped at its frame limit after frame " << recording_.frames
                 << ".\n";
        } else if (recording_.stoppedFor == rec::word::frameSizeReason) {
            out_ << "The recording stopped in frame " << recording_.frames
                 << ", which made more calls than a frame may hold (" << rec::largestFrame
                 << ").\n";
        } else if (recording_.stoppedFor == rec::word::diskReserveReason) {
            out_ << "The recording stopped after frame " << recording_.frames
                 << " to leave the disk room for the state file.\n";
        } else if (recording_.stoppedFor == rec::word::plainLoadedReason) {
            out_ << "The recorder build stood aside "
                 << (recording_.frames == 0 ? std::string("at the start")
                                            : "after frame " + std::to_string(recording_.frames))
                 << ": the plain plug-in, OffHandHolster.asi, ran in the same game and did its "
                    "work alone. To record, move OffHandHolster.asi from the game folder into "
                    "OffHandHolster-diagnostics.\n";
        } else if (recording_.stoppedFor == rec::word::nameTakenReason) {
            out_ << "The recorder recorded nothing: something else had the recording's name, "
                 << rec::recordingPath
                 << " (a link, or a second name of another file such as the state file), and "
                    "nothing is written through it. This file took its place; nothing else was "
                    "touched. To record, remove what had that name.\n";
        }
        // Only natives and saves are counted here; loads and waits are in neither number.
        const std::string counts =
            counted(played, "frame") +
            (recording_.endsInsideFrame ? " (the last one in part), " : ", ") +
            counted(calls_, "call") + " and " + counted(saves_, "save") + " as recorded.\n";
        if (recording_.cut.empty()) {
            out_ << "The replay matches the recording: " << counts;
        } else {
            out_ << "The recording is cut short: " << recording_.fileName << ": " << recording_.cut
                 << ".\nThe replay matches it up to the cut: " << counts;
        }
    }

    // Every frame until the first that differs, which is told and given back.
    std::optional<Difference> playFrames(HINSTANCE& module) {
        RecordedFrames frames(recording_);
        while (frames.next()) {
            const RecordedFrame& frame = frames.frame();
            // The reader refuses a recording whose first frame does not begin with "entry", so the
            // plug-in is loaded before any frame runs. A later entry restarts the script in the
            // module already loaded.
            if (frames.entry() && module == nullptr) {
                module = sim::loadPlugin();
            } else if (frames.entry()) {
                sim::restartScript();
                timeline_.note("the host starts the script again");
            }
            // Has to come before the frame runs: its notes stand ahead of the plug-in's doings,
            // and it looks up prompts and the outfit before the plug-in can change them in this
            // frame.
            noteTheGame(frame);
            distance_ = recordedDistance(frame, distance_);
            playedCalls_ += frame.size();
            host_.replayFrame(&frame, frames.complete());
            timeline_.runFrame(distance_);
            // Copied before the host lets go of the frame, since the comparison below still needs
            // it.
            const sim::ReplayedFrame followed = host_.followed();
            host_.replayFrame(nullptr);
            if (!followed.fault.empty()) {
                throw std::runtime_error(followed.fault);  // no difference of the plug-in's
            }
            // Comes before the comparison, so that the closing line tells the right state file
            // even when this frame differs.
            keepLoadedFile(frame);

            // Nothing is replayed after a difference: the later recorded answers belong to a
            // course that the plug-in has left.
            if (auto difference = firstDifference(frames, followed)) {
                tellDifference(frames.number(), *difference);
                return difference;
            }
            count(frame, followed.next);
        }
        return std::nullopt;
    }

    // Looks through the first frame only. A first load that found no file and a frame without any
    // load both give nothing, and both are told as no state file.
    std::optional<std::string> firstLoad() const {
        RecordedFrames frames(recording_);
        if (frames.next()) {
            for (const RecordedItem& item : frames.frame()) {
                if (item.type == Type::load) {
                    return item.bytes;
                }
            }
        }
        return std::nullopt;
    }

    // An unlock missing from the world's map was not set during the replay, so its state is
    // whatever the game had, which is neither "on" nor "off".
    std::string dualWield() const {
        const auto& unlocks = sim::gameDouble().world.unlocks;
        const auto it = unlocks.find(sim::gameHash(offhand::dualWieldUnlockName));
        return it == unlocks.end() ? "as the game had it" : it->second ? "on" : "off";
    }

    // What the game did that the frame's line tells before the plug-in's doings: a state file
    // that changed under the plug-in's feet, a completed prompt; and the outfit as the frame's
    // scan reports it, so that the plug-in's outfit changes are told as in a ride.
    void noteTheGame(const RecordedFrame& frame) {
        sim::GameWorld& world = sim::gameDouble().world;
        // Follows the file through the frame item by item. With "A" at first, a save of "B" and
        // then a load of "B" tells nothing, while a load of "C" after that save is told as a
        // change.
        std::optional<std::string> file = timeline_.stateFile();
        world.outfit.clear();
        std::set<std::uint32_t> members;  // of the holster set, as this frame's scan saw them
        for (const RecordedItem& item : frame) {
            if (item.type == Type::load && item.loadTotal > 0) {
                timeline_.note("the state file held " + std::to_string(item.loadTotal) +
                               " bytes; the plug-in is given the first " +
                               std::to_string(item.bytes->size()) +
                               ", which the recording keeps: the rest is not in the recording");
            }
            if (item.type == Type::save) {
                file = item.bytes;
            } else if (item.type == Type::load && item.bytes != file) {
                file = item.bytes;
                timeline_.note("now " + stateFileText(file));
                timeline_.stateFileIs(file);
            } else if (isNative(item, natives::componentAtIndex)) {
                const std::uint32_t component = low32(item.call.answer[0]);
                const std::uint32_t category = sim::categoryOfComponent(component);
                world.outfit.push_back({component, category});
                // The insert comes before the look into lastMembers_ on purpose: each holster
                // member seen has to be in `members`, or the next frame would tell it as newly put
                // on. The insert also keeps a component scanned twice from being told twice. With
                // A worn before and A and B scanned now, only B is told.
                if (category == sim::leftHolsterCategory() && members.insert(component).second &&
                    !lastMembers_.contains(component)) {
                    timeline_.note((timeline_.frames() == 0 ? "wearing " : "the game puts on ") +
                                   sim::hashName(component));
                }
            } else if (isNative(item, natives::promptHoldCompleted) &&
                       low32(item.call.answer[0]) != 0) {
                const auto id = static_cast<std::int32_t>(low32(item.call.args.at(0)));
                // The prompt is found by the id that the plug-in passed; one that the world does
                // not hold is told by its number, as in "prompt 7 completed".
                const auto prompt = std::ranges::find(world.prompts, id, &sim::GamePrompt::id);
                timeline_.note((prompt != world.prompts.end()
                                    ? offhand::quoting::quotedText(prompt->text)
                                    : "prompt " + std::to_string(id)) +
                               " completed");
            }
        }
        // The members the next frame's scan may see without the game putting them on: those
        // worn now, and those that the plug-in puts on in this frame.
        for (const RecordedItem& item : frame) {
            // Taken whatever the component's category: lastMembers_ is only asked about holster
            // members, so others in it change nothing.
            if (isNative(item, natives::applyOutfitItem)) {
                members.insert(low32(item.call.args.at(1)));
            }
        }
        lastMembers_ = std::move(members);
    }

    // A load after the frame's last save leaves the file as the game had it.
    void keepLoadedFile(const RecordedFrame& frame) {
        // Going backwards, whichever of the two comes first decides. Save then load takes the
        // load's bytes; load then save leaves the timeline's file alone. A load that found no file
        // sets it to none.
        for (auto it = frame.rbegin(); it != frame.rend(); ++it) {
            if (it->type == Type::save) {
                return;
            }
            if (it->type == Type::load) {
                timeline_.stateFileIs(it->bytes);
                return;
            }
        }
    }

    // The first `items` of a recorded frame, which the plug-in made as recorded.
    void count(const RecordedFrame& frame, std::size_t items) {
        // Bounded by the frame's size as well, so an `items` past its end does no harm. Each
        // comparison adds 1 when it holds and 0 otherwise.
        for (std::size_t i = 0; i < items && i < frame.size(); ++i) {
            calls_ += frame[i].type == Type::native;
            saves_ += frame[i].type == Type::save;
        }
    }

    // Called while the progress display is still up, so that is cleared first to keep the report
    // off its line. The position counts from 0.
    void tellDifference(long long frame, const Difference& difference) {
        if (progress_) {
            progress_->clear();
        }
        out_ << "Difference in frame " << frame << " at position " << difference.position
             << " (recording line " << difference.line << "):\n"
             << "  recorded: " << shownRecorded(difference.recorded) << "\n"
             << "  replayed: " << shownRecorded(difference.replayed) << "\n";
        if (options_.picture != nullptr) {
            options_.picture->difference(frame, difference.recorded, difference.replayed);
        }
        if (!difference.before.empty()) {
            out_ << "  before it, in both:\n";
            for (const std::string& call : difference.before) {
                out_ << "    " << shownRecorded(call) << "\n";
            }
        }
    }

    // Both are references, so the recording and the options have to outlive the Replay.
    const Recording& recording_;
    const RideOptions& options_;
    std::ostream& out_;
    // Declared before timeline_, which is given a pointer to it, and so destroyed after it.
    std::optional<Progress> progress_;
    Timeline timeline_;
    sim::ReplayHost host_{sim::gameDouble()};
    // Not a number until a frame has recorded a distance.
    float distance_ = std::numeric_limits<float>::quiet_NaN();
    std::set<std::uint32_t> lastMembers_;
    long long calls_ = 0;
    long long saves_ = 0;
    std::uint64_t playedCalls_ = 0;  // the items of the frames played, for the look through
};

}  // namespace

// The Replay lives for this one call. A failure of the run itself, such as a fault in the replay
// host, comes out as an exception and not as an exit code.
int playRecording(const Recording& recording, const RideOptions& options, std::ostream& out) {
    return Replay(recording, options, out).play();
}

}  // namespace offhand_sim
