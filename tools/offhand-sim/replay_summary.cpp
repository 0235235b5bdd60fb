// The recorded game's answers against the game double's: each native's answers that the
// double's world cannot give (its player and horse stand as set, its distance is the plane's,
// it wears only holster set members in "holsters_left", a hold completes for one frame).
#include "tools/offhand-sim/replay_summary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sim/call_format.h"
#include "sim/game_hash.h"
#include "sim/game_world.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/quoted_text.h"
#include "tools/offhand-sim/stop_request.h"

namespace offhand_sim {
namespace {

namespace natives = offhand::natives;
using offhand::recording::RecordedFrame;
using offhand::recording::RecordedItem;
using Type = RecordedItem::Type;
constexpr std::size_t mostComponentsShown = 6;

std::uint32_t low32(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}
std::int32_t i32(std::uint64_t slot) {
    return static_cast<std::int32_t>(low32(slot));
}
float f32(std::uint64_t slot) {
    return std::bit_cast<float>(low32(slot));
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// What was found, in the order first found; each looked up by its words in a map, so that the
// survey stays linear in the recording however many distinct findings it has.
class Findings {
  public:
    explicit Findings(const FoundInFrames& found) : found_(found) {}

    // Found in each of the frames `first` to `last`, which come after every frame added before;
    // gives the finding's number, for addAgain.
    std::size_t add(std::string_view native, std::string_view what, long long first,
                    long long last) {
        // The key in a buffer of its own: a finding found again, as in each call of a large
        // frame, allocates nothing.
        key_.assign(native);
        key_ += '\n';  // no native's name has a line end
        key_ += what;
        const auto [at, added] = index_.try_emplace(key_, findings_.size());
        if (added) {
            findings_.push_back({std::string(native), std::string(what), 0, first, 0});
        }
        addAgain(at->second, first, last);
        return at->second;
    }
    void addAgain(std::size_t finding, long long first, long long last) {
        Finding& f = findings_[finding];
        if (f.last < first) {
            f.frames += last - first + 1;
            f.last = last;
            if (found_) {
                found_(f.native, first, last);
            }
        }
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Finding& f : findings_) {
            out.push_back(f.native + ": " + f.what + ", in " + std::to_string(f.frames) +
                          (f.frames == 1 ? " frame" : " frames") + " (first: frame " +
                          std::to_string(f.first) + ")");
        }
        return out;
    }

  private:
    struct Finding {
        std::string native;
        std::string what;
        long long frames;
        long long first;
        long long last;
    };
    const FoundInFrames& found_;
    std::vector<Finding> findings_;
    std::unordered_map<std::string, std::size_t> index_;
    std::string key_;
};

class Survey {
  public:
    explicit Survey(const FoundInFrames& found) : findings_(found) {}

    std::vector<std::string> run(const Recording& recording, std::uint64_t playedCalls) {
        RecordedFrames frames(recording);
        const std::uint64_t budget = playedCalls + lookThroughAllowance;
        std::uint64_t looked = 0;     // the calls looked at so far
        long long notLookedFrom = 0;  // the first frame not looked at, when the budget ran out
        bool steady = false;          // the last look left the state as it found it
        bool again = false;           // frames frame_ to lastFrame_ are to be looked at again
        while (frames.next()) {
            stopIfRequested();
            if (steady && frames.likeTheOneBefore()) {
                // A frame like the one before sees what that one left, as each like frame after
                // it does: one look stands for the whole run, and the runs after it for each
                // other, told together.
                if (!again) {
                    frame_ = frames.number();
                    again = true;
                }
                lastFrame_ = frames.number() + frames.likeFramesToCome();
                frames.skipLikeFrames();
                continue;
            }
            lookAgainIf(again);
            if (looked >= budget) {
                notLookedFrom = frames.number();
                break;
            }
            looked += frames.frame().size();
            frame_ = frames.number();
            lastFrame_ = frame_ + frames.likeFramesToCome();  // and the run's like ones
            look(frames.frame(), lastFrame_ - frame_ + 1);
            steady = frames.likeTheOneBefore();
            frames.skipLikeFrames();
        }
        lookAgainIf(again);
        std::vector<std::string> lines = findings_.lines();
        for (const auto& [text, run] : longestRuns_) {
            if (run > 1) {
                lines.push_back("promptHoldCompleted: " + text + " stayed complete for up to " +
                                std::to_string(run) +
                                " frames in a row; the double's completes for one");
            }
        }
        if (largestDifference_ > 0.0f) {
            lines.push_back("distanceBetweenCoords: the largest difference from the double's: " +
                            number(largestDifference_));
        }
        if (!outsideSet_.empty()) {
            std::string list;
            std::size_t shown = 0;
            for (const std::uint32_t component : outsideSet_) {
                if (shown++ == mostComponentsShown) {
                    list += ", ...";
                    break;
                }
                list += (list.empty() ? "" : ", ") + sim::hashName(component);
            }
            lines.push_back("componentAtIndex: the components worn in those frames: " + list);
        }
        if (notLookedFrom > 0) {
            lines.push_back(
                "frames " + std::to_string(notLookedFrom) + " to " +
                std::to_string(recording.frames) + " not looked through: the look takes at most " +
                std::to_string(lookThroughAllowance) + " calls more than the replay played");
        }
        return lines;
    }

  private:
    void note(std::string_view native, std::string_view what) {
        lookedFound_.push_back(findings_.add(native, what, frame_, lastFrame_));
    }
    void note(const offhand::NativeInfo& native, std::string_view what) { note(native.name, what); }

    // Frames frame_ to lastFrame_, each like the frame of the last look, which left the state as
    // it found it: what that look found, found in them too. Once, when `pending`.
    void lookAgainIf(bool& pending) {
        if (!pending) {
            return;
        }
        pending = false;
        for (const std::size_t finding : lookedFound_) {
            findings_.addAgain(finding, frame_, lastFrame_);
        }
        for (const std::int32_t id : lookedCompleted_) {
            extendRun(id, lastFrame_ - frame_ + 1);
        }
    }

    // The prompt stayed complete for `frames` more frames in a row.
    void extendRun(std::int32_t id, long long frames) {
        long long& run = runs_[id];
        run += frames;
        long long& longest = longestRuns_[promptName(id)];
        longest = std::max(longest, run);
    }

    std::string promptName(std::int32_t id) const {
        const auto it = promptTexts_.find(id);
        return it != promptTexts_.end() ? offhand::quoting::quotedText(it->second)
                                        : "prompt " + std::to_string(id);
    }

    // One frame, or `count` like frames in a row, with the same state before each.
    void look(const RecordedFrame& frame, long long count) {
        lookedFound_.clear();
        std::optional<std::int32_t> ped;
        std::optional<std::int32_t> horse;
        std::optional<bool> wearingLeft;
        bool scanned = false;
        bool member = false;
        std::vector<std::uint32_t> components;
        std::set<std::int32_t> withdrawn;
        std::set<std::int32_t> completed;
        for (const RecordedItem& item : frame) {
            if (item.type != Type::native) {
                continue;
            }
            const offhand::NativeInfo& native = *item.call.info();
            const auto& args = item.call.args;
            if (args.size() != native.params.size()) {
                note(native, "called with " + std::to_string(args.size()) + " arguments, not " +
                                 std::to_string(native.params.size()) +
                                 " (the recorded plug-in's doing)");
                continue;  // what the plug-in pushed is the replay's to compare, not the game's
            }
            const auto& answer = item.call.answer;
            const std::uint32_t value = low32(answer[0]);
            if (native.hash == natives::hashOfName.hash) {
                const std::uint32_t own = sim::gameHash(item.call.strings.at(0));
                if (value != own) {
                    note(native, offhand::quoting::quotedText(item.call.strings.at(0)) +
                                     " hashed to " + sim::hashName(value) +
                                     ", the double's hash is " + hex32(own));
                }
            } else if (native.hash == natives::playerPed.hash && !ped) {
                ped = i32(value);
                if (*ped == 0) {
                    note(native, "the player's handle 0");
                } else if (lastPed_ && *lastPed_ != *ped) {
                    note(native, "the player's handle changed");
                }
            } else if (native.hash == natives::playerHorse.hash && !horse) {
                horse = i32(value);
                if (*horse == 0) {
                    note(native, "a horse handle 0 (no horse)");
                } else if (lastHorse_ && *lastHorse_ != 0 && *lastHorse_ != *horse) {
                    note(native, "another horse's handle");
                }
            } else if (native.hash == natives::entityCoords.hash) {
                const std::array<float, 3> at{f32(answer[0]), f32(answer[1]), f32(answer[2])};
                if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) {
                    note(native, "a position that is not finite");
                }
                if (horse && *horse != 0 && i32(args.at(0)) == *horse && ped != horse) {
                    if (lastHorsePosition_ && lastHorse_ == horse && *lastHorsePosition_ != at) {
                        note(native, "the horse moved; the double's horse stands still");
                    }
                    lastHorsePosition_ = at;
                }
            } else if (native.hash == natives::distanceBetweenCoords.hash) {
                distance(native, item);
            } else if (native.hash == natives::promptGroupOfEntity.hash) {
                if (horse && *horse != 0 && i32(args.at(0)) == *horse && i32(value) == 0) {
                    note(native, "group 0 for the horse");
                }
            } else if (native.hash == natives::isWearingCategory.hash) {
                truthValue(native, value);
                if (low32(args.at(1)) == sim::leftHolsterCategory()) {
                    wearingLeft = value != 0;
                }
            } else if (native.hash == natives::variationRefreshBlocked.hash) {
                truthValue(native, value);
                if (value != 0) {
                    note(native, "refresh blocked");
                }
            } else if (native.hash == natives::componentCount.hash) {
                scanned = true;
                if (i32(value) < 0) {
                    note(native, "a negative count");
                } else if (i32(value) == 0 && wearingLeft.value_or(false)) {
                    note(native, "0 while something is worn in \"holsters_left\"");
                }
            } else if (native.hash == natives::componentAtIndex.hash) {
                components.push_back(value);
                member = member || sim::categoryOfComponent(value) == sim::leftHolsterCategory();
                if (value == 0) {
                    note(native, "component 0");
                }
            } else if (native.hash == natives::createVarString.hash) {
                texts_[answer[0]] = item.call.strings.at(2);
            } else if (native.hash == natives::promptSetText.hash) {
                const auto text = texts_.find(args.at(1));
                if (text != texts_.end()) {
                    promptTexts_[i32(args.at(0))] = text->second;
                }
            } else if (native.hash == natives::promptSetEnabled.hash) {
                if (args.at(1) == 0) {
                    withdrawn.insert(i32(args.at(0)));
                }
            } else if (native.hash == natives::promptHoldCompleted.hash) {
                truthValue(native, value);
                const std::int32_t id = i32(args.at(0));
                if (value != 0) {
                    completed.insert(id);
                    if (withdrawn.contains(id)) {
                        note(native, promptName(id) + " complete while withdrawn");
                    }
                }
            } else if (native.hash == natives::animDictExists.hash) {
                if (value == 0) {
                    note(native,
                         offhand::quoting::quotedText(item.call.strings.at(0)) + " does not exist");
                }
            }
        }
        if (completed.size() > 1) {
            note("promptHoldCompleted", "both prompts complete in one frame");
        }
        for (auto& [id, run] : runs_) {
            run = completed.contains(id) ? run : 0;
        }
        for (const std::int32_t id : completed) {
            extendRun(id, count);
        }
        lookedCompleted_ = std::move(completed);
        if (scanned && wearingLeft.value_or(false) && !member) {
            note("componentAtIndex",
                 "something worn in \"holsters_left\" that is no holster set member");
            outsideSet_.insert(components.begin(), components.end());
        }
        lastPed_ = ped;
        lastHorse_ = horse;
    }

    void truthValue(const offhand::NativeInfo& native, std::uint32_t value) {
        if (value > 1) {
            note(native, "a truth value other than 0 and 1 (" + std::to_string(value) + ")");
        }
    }

    // The double's distance is the plane's (or the space's, with the last argument nonzero),
    // worked out in single precision from the arguments.
    void distance(const offhand::NativeInfo& native, const RecordedItem& item) {
        const auto& args = item.call.args;
        const float answer = f32(item.call.answer[0]);
        const char* wrong = std::isnan(answer)   ? "a distance that is not a number"
                            : std::isinf(answer) ? "an infinite distance"
                            : answer < 0         ? "a negative distance"
                                                 : nullptr;
        if (wrong != nullptr) {
            note(native, wrong);
            return;
        }
        const float dx = f32(args.at(0)) - f32(args.at(3));
        const float dy = f32(args.at(1)) - f32(args.at(4));
        const float height = f32(args.at(2)) - f32(args.at(5));
        const float dz = i32(args.at(6)) != 0 ? height : 0.0f;
        const float own = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (std::fabs(answer - own) > 1e-4f * std::max(1.0f, own)) {
            const float space = std::sqrt(dx * dx + dy * dy + height * height);
            const bool isSpace = std::fabs(answer - space) <= 1e-4f * std::max(1.0f, space);
            note(native, isSpace ? "the distance in space, heights included, where the double "
                                   "gives the plane's"
                                 : "not the double's distance of its arguments");
            largestDifference_ = std::max(largestDifference_, std::fabs(answer - own));
        }
    }

    Findings findings_;
    long long frame_ = 0;                     // the frame being looked at
    long long lastFrame_ = 0;                 // the last of the like frames that it stands for
    std::vector<std::size_t> lookedFound_;    // what the last look found
    std::set<std::int32_t> lookedCompleted_;  // the prompts complete in the last look's frame
    std::optional<std::int32_t> lastPed_;
    std::optional<std::int32_t> lastHorse_;
    std::optional<std::array<float, 3>> lastHorsePosition_;
    std::map<std::uint64_t, std::string> texts_;
    std::map<std::int32_t, std::string> promptTexts_;
    std::map<std::int32_t, long long> runs_;
    std::map<std::string, long long> longestRuns_;
    std::set<std::uint32_t> outsideSet_;
    float largestDifference_ = 0.0f;
};

}  // namespace

std::vector<std::string> beyondTheDouble(const Recording& recording, std::uint64_t playedCalls,
                                         const FoundInFrames& found) {
    return Survey(found).run(recording, playedCalls);
}

}  // namespace offhand_sim
