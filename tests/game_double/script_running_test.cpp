// The game double runs every script that registers, as the host does: each on a context of its
// own, one after the other in the order they registered, each until its wait in every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/game_double.h"

namespace {

using sim::HostCall;

const auto first = reinterpret_cast<HINSTANCE>(0x00007FF610000000);
const auto second = reinterpret_cast<HINSTANCE>(0x00007FF620000000);
constexpr std::uint64_t firstNative = 0xA0;
constexpr std::uint64_t secondNative = 0xB0;

// A script that counts its frames in a local variable (so on its own stack) and shows the
// count in one native call a frame.
[[noreturn]] void countingScript(std::uint64_t hash) {
    for (std::uint64_t frame = 0;; ++frame) {
        nativeInit(hash);
        nativePush64(frame);
        nativeCall();
        scriptWait(0);
    }
}
void firstScript() {
    countingScript(firstNative);
}
void secondScript() {
    countingScript(secondNative);
}
// Makes one call and returns, without a wait.
void returningScript() {
    nativeInit(firstNative);
    nativePush64(99);
    nativeCall();
}

// Each host call of the scripts as "MODULE:WHAT", MODULE 1 or 2 by the script that made it
// (0 outside every script), WHAT "A 3" for a call of firstNative with 3, "B 3" for
// secondNative, "wait", "register 1", "unregister 2".
std::vector<std::string> calls() {
    const auto number = [](HINSTANCE module) {
        return module == first ? std::string("1") : module == second ? std::string("2") : "0";
    };
    std::vector<std::string> out;
    for (const HostCall& call : sim::gameDouble().trace) {
        std::string what;
        switch (call.type) {
            case HostCall::Type::scriptRegister:
                what = "register " + number(call.module);
                break;
            case HostCall::Type::scriptUnregister:
                what = "unregister " + number(call.module);
                break;
            case HostCall::Type::scriptWait:
                what = "wait";
                break;
            case HostCall::Type::native:
                what = std::string(call.hash == firstNative ? "A " : "B ") +
                       std::to_string(call.args.at(0));
                break;
            default:
                what = "file";
                break;
        }
        out.push_back(number(call.script) + ":" + what);
    }
    sim::gameDouble().trace.clear();
    return out;
}

class ScriptRunning : public testing::Test {
  protected:
    void SetUp() override { sim::resetGameDouble(); }
    void TearDown() override { sim::resetGameDouble(); }
};

TEST_F(ScriptRunning, EachScriptRunsUntilItsWaitInTheOrderTheyRegistered) {
    scriptRegister(first, firstScript);
    scriptRegister(second, secondScript);
    EXPECT_EQ(calls(), (std::vector<std::string>{"0:register 1", "0:register 2"}));
    EXPECT_EQ(sim::runFrames(3), 3);
    EXPECT_EQ(calls(), (std::vector<std::string>{"1:A 0", "1:wait", "2:B 0", "2:wait",  //
                                                 "1:A 1", "1:wait", "2:B 1", "2:wait",  //
                                                 "1:A 2", "1:wait", "2:B 2", "2:wait"}));
    EXPECT_EQ(sim::gameDouble().framesRun, 3);
}

TEST_F(ScriptRunning, OneUnregisteredLeavesTheOtherWhereItStands) {
    scriptRegister(first, firstScript);
    scriptRegister(second, secondScript);
    sim::runFrames(2);
    calls();
    scriptUnregister(first);
    sim::runFrames(2);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"0:unregister 1", "2:B 2", "2:wait", "2:B 3", "2:wait"}));
    scriptRegister(first, firstScript);  // registered again: last, and from its start
    sim::runFrames(1);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"0:register 1", "2:B 4", "2:wait", "1:A 0", "1:wait"}));
}

TEST_F(ScriptRunning, ARestartStartsEveryScriptAnew) {
    scriptRegister(first, firstScript);
    scriptRegister(second, secondScript);
    sim::runFrames(2);
    calls();
    sim::restartScript();
    sim::runFrames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"1:A 0", "1:wait", "2:B 0", "2:wait"}));
}

TEST_F(ScriptRunning, AScriptWhoseEntryReturnsIsEnteredAgainNextFrame) {
    scriptRegister(first, returningScript);
    scriptRegister(second, secondScript);
    calls();
    EXPECT_EQ(sim::runFrames(2), 2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"1:A 99", "2:B 0", "2:wait",  //
                                                 "1:A 99", "2:B 1", "2:wait"}));
}

}  // namespace
