// The ride: a game folder of its own, the plug-in loaded into the game double, and one
// timeline line for every frame in which something a player would notice changed.
#include "tools/offhand-sim/ride.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "sim/replay_host.h"
#include "src/holster/game_identifiers.h"
#include "src/holster/holster_controller.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state_file.h"
#include "tools/offhand-sim/distance_text.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/progress.h"

namespace offhand_sim {
namespace {

namespace fs = std::filesystem;

// The plug-in's own reach, so that "within reach" in the timeline is where it offers.
constexpr float reach = offhand::horseReach;

// The game folder as the scenario sets it up; what the runner cannot make so is its own
// failure, thrown with the reason, never a ride that starts from something else.
void applyStateFile(const StateFileSetup& setup) {
    std::error_code error;
    // Holds `error` by reference, so it judges the filesystem call just before it. Each of those
    // calls clears the code when it succeeds, which is why one variable serves them all.
    const auto check = [&](const char* done, const char* path) {
        if (error) {
            throw std::runtime_error(std::string("the game folder's ") + path + " could not be " +
                                     done + ": " + error.message());
        }
    };
    if (setup.kind == StateFileSetup::Kind::noFolder) {
        // A folder that is not there is no error for remove_all, so this also holds when there was
        // nothing to remove.
        fs::remove_all(offhand::holsterStateFolder, error);
        check("removed", offhand::holsterStateFolder);
        return;
    }
    fs::create_directories(offhand::holsterStateFolder, error);
    check("made", offhand::holsterStateFolder);
    // The old file goes for both remaining kinds: "none" then leaves a folder without a state
    // file, and "text" starts from nothing before its own bytes are written.
    fs::remove(sim::statePath, error);
    check("removed", sim::statePath);
    if (setup.kind == StateFileSetup::Kind::text) {
        sim::writeStateFile(setup.text);
    }
}

std::string describe(const StateFileSetup& setup) {
    if (setup.kind == StateFileSetup::Kind::text) {
        return "state file " + offhand::quoting::quotedText(setup.text);
    }
    return setup.kind == StateFileSetup::Kind::none ? "no state file" : "no Tandrel folder";
}

std::string framesText(int frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// One playing of one scenario. It keeps references to the scenario, the options and the stream,
// which must outlive it, and its timeline and failure flag are not reset, so a second play() would
// carry on from the first.
class Ride {
  public:
    Ride(const Scenario& scenario, const RideOptions& options, std::ostream& out)
        : scenario_(scenario), options_(options), out_(out) {}

    // Sets up folder and world, loads the plug-in, plays the steps and unloads. A stop request
    // arrives as a thrown Stopped and is kept in `stopped`, so that an interrupted ride goes
    // through the same unload and reset as a finished one.
    int play() {
        sim::GameFolder folder(false);
        applyStateFile(scenario_.stateFile);
        // Must come before the heading, because wearing() reads the outfit from the world and not
        // from the scenario.
        setUpWorld();
        const std::string heading =
            "Scenario " + scenario_.name + ": " + describe(scenario_.stateFile) + ", " +
            (scenario_.hasHorse ? "a horse" : "no horse") + ", wearing " + wearing();
        out_ << heading << "\n";
        if (options_.picture != nullptr) {
            options_.picture->heading(heading);
        }
        out_ << " frame  distance  what happened\n";

        // The total is exact only without a "hold-sprint until" step: such a step counts with its
        // full limit in mostFrames but ends as soon as its prompt completes.
        makeProgress(progress_, options_, out_, scenario_.mostFrames, !hasUntil());
        if (progress_) {
            timeline_.showProgress(&*progress_);
        }
        const HINSTANCE module = sim::loadPlugin();
        std::optional<Stopped> stopped;
        try {
            // The starting content is the baseline for the timeline; without it the first frame
            // could report the scenario's own file as one that the plug-in wrote.
            timeline_.stateFileIs(sim::readStateFileChecked());
            for (const Step& step : scenario_.steps) {
                playStep(step);
            }
        } catch (const Stopped& stop) {
            stopped = stop;
        } catch (...) {  // the run's own failure: the plug-in goes before it is told
            sim::unloadPlugin(module);
            sim::resetGameDouble();
            throw;
        }
        sim::unloadPlugin(module);
        if (stopped) {
            timeline_.print() << "Interrupted after " << framesText(timeline_.frames()) << "\n";
        } else {
            // This is the file as the timeline last knew it, not a fresh read from the disk.
            const auto& file = timeline_.stateFile();
            const std::string ending =
                "End after " + framesText(timeline_.frames()) + ": wearing " + wearing() +
                ", dual wield " + (world().unlocked(offhand::dualWieldUnlockName) ? "on" : "off") +
                ", " +
                (file ? "state file " + offhand::quoting::quotedText(*file) : "no state file");
            timeline_.print() << ending << "\n";
            if (options_.picture != nullptr) {
                options_.picture->ending(ending);
            }
        }
        // The reset waits until here because the ending line still reads the outfit and the unlock
        // from the world.
        sim::resetGameDouble();
        // A stop outranks a failed step: a ride in which a prompt did not complete and which was
        // then interrupted gives the stop's exit code, not 1.
        return stopped ? stopped->exitCode : failed_ ? 1 : 0;
    }

  private:
    sim::GameWorld& world() { return sim::gameDouble().world; }

    bool hasUntil() const {
        return std::ranges::any_of(scenario_.steps, [](const Step& step) {
            return step.kind == Step::Kind::holdSprintUntil;
        });
    }

    // The reset comes first so that nothing of an earlier ride stays in the world, and the
    // scenario's values are laid over it.
    void setUpWorld() {
        sim::resetGameDouble();
        sim::GameWorld& w = world();
        w.horse = scenario_.hasHorse ? 514 : 0;
        w.horsePosition = scenario_.horse;
        w.playerPosition = scenario_.player;
        w.outfit = scenario_.wearing;
        w.holdFramesToComplete = scenario_.holdFrames;
        w.unlocks[sim::gameHash(offhand::dualWieldUnlockName)] = true;
        // Both the printed trace and the picture are made from the recorded calls of a frame, so
        // either one needs the recording on.
        sim::gameDouble().recording = options_.trace || options_.picture != nullptr;
    }

    std::string wearing() {
        std::string list;
        for (const sim::OutfitItem& item : world().outfit) {
            list += (list.empty() ? "" : ", ") + sim::hashName(item.component);
        }
        return list.empty() ? "nothing" : list;
    }

    // Echoes the scenario line, then changes the world as the step says and runs its frames. A
    // gameWears or stateFile step runs no frame itself: its note waits for the next frame's line.
    void playStep(const Step& step) {
        timeline_.print() << "        line " << step.line << ": " << step.text << "\n";
        if (options_.picture != nullptr) {
            options_.picture->step("line " + std::to_string(step.line) + ": " + step.text);
        }
        switch (step.kind) {
            case Step::Kind::walkTo:
            case Step::Kind::walkToHorse: {
                // Start and target are fixed before the loop, since each frame moves the player.
                // Counting from 1 makes the first frame a move already and the last one the
                // arrival: from x = 0 to 8 in 4 frames, the player stands at 2, 4, 6 and 8.
                const sim::Vec3 from = world().playerPosition;
                const sim::Vec3 to = step.kind == Step::Kind::walkTo ? step.target : besideHorse();
                for (int i = 1; i <= step.frames; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(step.frames);
                    world().playerPosition = {from.x + (to.x - from.x) * t,
                                              from.y + (to.y - from.y) * t,
                                              from.z + (to.z - from.z) * t};
                    runFrame();
                }
                break;
            }
            case Step::Kind::holdSprint:
                // Held before the first frame and let go after the last, so the whole step runs
                // with the control down. The letting go shows in the line of the next frame, if
                // one follows.
                world().holdSprint(true);
                for (int i = 0; i < step.frames; ++i) {
                    runFrame();
                }
                world().holdSprint(false);
                break;
            case Step::Kind::holdSprintUntil: {
                world().holdSprint(true);
                bool done = false;
                // runFrame gives the prompt that had completed before the frame ran, so the loop
                // ends with the frame in which the plug-in could see the completion, and sprint is
                // still held during it.
                for (int i = 0; i < holdUntilLimit && !done; ++i) {
                    done = runFrame() == step.prompt;
                }
                world().holdSprint(false);
                if (!done) {
                    timeline_.print()
                        << "        " << offhand::quoting::quotedText(step.prompt)
                        << " did not complete within " << holdUntilLimit << " frames\n";
                    // The ride goes on with the next step; the flag only makes play() return 1 at
                    // the end.
                    failed_ = true;
                }
                break;
            }
            case Step::Kind::wait:
                for (int i = 0; i < step.frames; ++i) {
                    runFrame();
                }
                break;
            case Step::Kind::gameWears:
                world().wear(step.item.component, step.item.category);
                timeline_.note("the game puts on " + sim::hashName(step.item.component));
                break;
            case Step::Kind::stateFile:
                applyStateFile(step.stateFile);
                // Makes the scenario's change the new baseline, so that the next frame does not
                // report it as a save by the plug-in; the note tells of it instead.
                timeline_.stateFileIs(sim::readStateFileChecked());
                timeline_.note("now " + describe(step.stateFile));
                break;
        }
    }

    // The point 1.5 from the horse on the side where the player stands, at the player's height.
    // With the horse at (0, 0) and the player at (3, 4) the length is 5 and the point (0.9, 1.2).
    // Without a horse the origin takes its place.
    sim::Vec3 besideHorse() {
        const sim::Vec3 horse = scenario_.hasHorse ? scenario_.horse : sim::Vec3{};
        const sim::Vec3 player = world().playerPosition;
        const float dx = player.x - horse.x;
        const float dy = player.y - horse.y;
        const float length = std::hypot(dx, dy);
        // A player on top of the horse gives no direction and a division by almost zero, so a
        // fixed side along x is taken.
        if (length < 1e-3f) {
            return {horse.x + 1.5f, horse.y, horse.z};
        }
        return {horse.x + dx / length * 1.5f, horse.y + dy / length * 1.5f, player.z};
    }

    // The distance is measured before the frame runs, from the position that the step has just
    // set.
    std::string runFrame() { return timeline_.runFrame(world().horseDistance()); }

    const Scenario& scenario_;
    const RideOptions& options_;
    std::ostream& out_;
    std::optional<Progress> progress_;
    // Declared after options_ and out_ because it is built from them, and members are initialised
    // in the order of their declaration.
    Timeline timeline_{options_, out_};
    bool failed_ = false;
};

}  // namespace

// Works in two halves around sim::runFrames: first it gathers what the plug-in is about to meet
// (notes, reach, control, completed prompts), then it compares the world with what was noted
// before to tell what the frame changed.
std::string Timeline::runFrame(float distance) {
    stopIfRequested();  // between frames, to leave every step at once
    if (out_.fail()) {
        // The output takes nothing more (a closed pipe, a full disk): the run ends here as at
        // a signal, and the exit code and the reason follow from the output's check.
        throw Stopped{exitFault};
    }
    sim::GameWorld& w = sim::gameDouble().world;
    // Taking the notes empties the queue, so each is told once. They must stay at the front of
    // `events`, because the picture is later given the first `notes` entries as the notes.
    std::vector<std::string> events = std::exchange(pending_, {});
    const std::size_t notes = events.size();

    // A distance of exactly the reach counts as within it, and so does one that is not a number,
    // since the comparison is then false.
    const bool inReach = !(distance > reach);
    // A start out of reach is not worth an event; a start within reach is, and after that each
    // change either way.
    if (frame_ == 0 ? inReach : inReach != lastInReach_) {
        events.push_back(inReach ? "within reach of the horse" : "out of reach");
    }
    lastInReach_ = inReach;

    if (w.heldControl != lastHeld_) {
        events.push_back(w.heldControl != 0 ? "sprint held" : "sprint let go");
        lastHeld_ = w.heldControl;
    }
    std::string completed;
    std::vector<bool> shownBefore;
    // Read before the frame runs, so a completion is told with the frame in which the plug-in can
    // act on it. Should several prompts have completed, all are told but the last one's text is
    // returned.
    for (const sim::GamePrompt& prompt : w.prompts) {
        shownBefore.push_back(prompt.shown());
        if (prompt.completed) {
            completed = prompt.text;
            events.push_back(offhand::quoting::quotedText(prompt.text) + " completed");
        }
    }

    // Cleared here so that what stands in both lists after the run belongs to this frame. Changes
    // noted between frames are dropped, which leaves the game's own dressing to its note.
    w.changes.clear();
    sim::gameDouble().trace.clear();
    ++frame_;
    sim::runFrames(1);

    std::ranges::move(w.changes, std::back_inserter(events));
    w.changes.clear();
    for (std::size_t i = 0; i < w.prompts.size(); ++i) {
        // Prompts are matched by position. One past the end of shownBefore was added during this
        // frame and counts as hidden before, so it is told when it shows.
        const bool before = i < shownBefore.size() && shownBefore[i];
        if (w.prompts[i].shown() != before) {
            events.push_back(offhand::quoting::quotedText(w.prompts[i].text) +
                             (before ? " hidden" : " shown"));
        }
    }
    // Must come before the saves are gathered, as showInPicture adds to the same object and does
    // not clear it.
    seen_.clear();
    // With file events each write is told, even two in one frame or one of unchanged bytes.
    // Without them the file is compared once after the frame, so two writes show as one with the
    // last bytes, and a write of the same bytes does not show.
    if (sim::gameDouble().fileEvents) {  // every save, seen as it happened
        for (const sim::HostCall& call : sim::gameDouble().trace) {
            if (call.type == sim::HostCall::Type::fileWrite) {
                events.push_back("state file written: " + offhand::quoting::quotedText(call.bytes));
                lastFile_ = call.bytes;
                seen_.saves.push_back(call.bytes);
            }
        }
    } else if (const auto file = sim::readStateFileChecked(); file != lastFile_) {
        events.push_back(file ? "state file written: " + offhand::quoting::quotedText(*file)
                              : "state file gone");
        lastFile_ = file;
        // A file that has gone is an event but not a save, so the picture gets nothing for it.
        if (lastFile_) {
            seen_.saves.push_back(*lastFile_);
        }
    }

    if (!events.empty() || options_.trace) {
        const std::string shown = distanceText(distance, reach);
        // The distance right-aligned in 10 columns, with at least two spaces before it.
        print() << std::setw(6) << frame_
                << std::setw(static_cast<int>(std::max<std::size_t>(10, 2 + shown.size()))) << shown
                << (events.empty() ? "" : "  ");
        for (std::size_t i = 0; i < events.size(); ++i) {
            // Goes straight to the stream: print() has wiped the progress line already for this
            // frame's output.
            out_ << (i == 0 ? "" : "; ") << events[i];
        }
        out_ << "\n";
        if (options_.trace) {
            for (const sim::HostCall& call : sim::gameDouble().trace) {
                if (call.type != sim::HostCall::Type::scriptWait) {
                    out_ << "                    " << sim::formatCall(call) << "\n";
                }
            }
        }
        out_.flush();  // what a signal's end or a kill leaves is the timeline so far
    }
    if (options_.picture != nullptr) {
        showInPicture(distance, inReach, std::span(events).first(notes));
    }
    if (progress_ != nullptr) {
        progress_->frameDone(frame_);
    }
    return completed;
}

// Fills the rest of seen_ from the world as the frame left it and from the frame's calls, then
// hands it to the picture. It has to run before the next frame clears the trace.
void Timeline::showInPicture(float distance, bool inReach, std::span<const std::string> notes) {
    const sim::GameDouble& d = sim::gameDouble();
    const sim::GameWorld& w = d.world;
    FrameSeen& seen = seen_;  // the saves are in it already
    seen.distance = distance;
    seen.inReach = inReach;
    seen.sprintHeld = w.heldControl != 0;
    // Prompts beyond mostPrompts are left out, as the arrays have no place for them. The texts are
    // pointers into the world and hold only as long as its prompts stay put.
    for (std::size_t i = 0; i < w.prompts.size() && i < FrameSeen::mostPrompts; ++i) {
        seen.promptText[i] = &w.prompts[i].text;
        seen.promptShown[i] = w.prompts[i].shown();
    }
    seen.wearsLeftHolster = std::ranges::any_of(w.outfit, [](const sim::OutfitItem& item) {
        return item.category == sim::leftHolsterCategory();
    });
    const auto unlock = w.unlocks.find(sim::gameHash(offhand::dualWieldUnlockName));
    // -1 means that the world has no entry for the unlock at all, which is kept apart from an
    // entry that is off (0) or on (1).
    seen.dualWield = unlock == w.unlocks.end() ? -1 : unlock->second ? 1 : 0;
    if (replay_ != nullptr && replay_->followed().recorded != nullptr) {
        // The loads as recorded, up to where the plug-in followed the frame: a build that
        // cannot see a load as it happens shows the same.
        const sim::ReplayedFrame& followed = replay_->followed();
        const auto& recorded = *followed.recorded;
        // The smaller of the two keeps the loop inside the recorded items, whatever position the
        // following has come to.
        const std::size_t reached = std::min(sim::nextFollowedItem(followed), recorded.size());
        for (std::size_t i = 0; i < reached; ++i) {
            if (recorded[i].type == offhand::recording::RecordedItem::Type::load) {
                seen.loads.push_back(&recorded[i].bytes);
            }
        }
    }
    for (const sim::HostCall& call : d.trace) {
        if (call.isNative(offhand::natives::stripCategory.hash)) {
            seen.stripped = true;
        } else if (call.isNative(offhand::natives::promptHoldCompleted.hash) &&
                   call.answer[0] != 0 && !call.args.empty()) {
            // Keeps the low 32 bits of the argument and reads them as signed, so that a negative
            // id compares equal to the prompt's own.
            const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(call.args[0]));
            const auto prompt = std::ranges::find(w.prompts, id, &sim::GamePrompt::id);
            // The prompts are those after the frame, so a completed one that was removed during it
            // is not found and is passed over.
            if (prompt != w.prompts.end()) {
                seen.completed.push_back(prompt->text);
            }
        }
    }
    seen.notes.insert(seen.notes.end(), notes.begin(), notes.end());
    options_.picture->frame(seen);
}

void makeProgress(std::optional<Progress>& progress, const RideOptions& options, std::ostream& out,
                  long long total, bool exact) {
    // The terminal's line wins when both kinds are asked for, and it shares the timeline's stream;
    // the plain lines go to a stream of their own.
    if (options.progress) {
        progress.emplace(out, total, exact, steadySeconds);
    } else if (options.progressLines != nullptr) {
        progress.emplace(*options.progressLines, total, exact, steadySeconds, 1.0, true);
    }
}

int playScenario(const Scenario& scenario, const RideOptions& options, std::ostream& out) {
    return Ride(scenario, options, out).play();
}

int playDrawing(std::string_view program, const std::optional<std::string>& picturePath,
                bool replay, RideOptions& options, const std::function<int()>& play) {
    std::optional<Picture> picture;
    std::filesystem::path pictureAt;
    if (picturePath) {
        // The qualified name is needed because the parameter picturePath hides the function. The
        // call stands outside runReporting, so whatever it throws goes to the caller before
        // anything is played.
        pictureAt = offhand_sim::picturePath(*picturePath);
        // `play` must use this same options object to draw anything. The pointer is to a local of
        // this function and is valid only until it returns.
        options.picture = &picture.emplace(replay);
    }
    // A signal or a closed output ends the run as at its end, its game folder removed.
    stopOnSignals();
    const int code = runReporting(program, std::cerr, play);
    // A run that was refused or ended in a fault leaves no picture; one that returned 1 for a
    // prompt that did not complete is still drawn.
    if (!picture || code == exitRefused || code == exitFault) {
        return code;
    }
    // The ride so far, an interrupted one too.
    const int drawn = runReporting(program, std::cerr, [&] {
        writePicture(*picture, pictureAt, *picturePath);
        return code;
    });
    // A failed drawing replaces the ride's own code, so a ride that gave 0 or 1 then reports the
    // drawing's failure. A code from exitBySignal upwards stays, so that the caller still learns
    // of the signal.
    return drawn == code || code >= exitBySignal ? code : drawn;
}

}  // namespace offhand_sim
