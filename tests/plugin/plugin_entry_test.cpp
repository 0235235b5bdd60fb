// DllMain, reason by reason: which host call each makes, and that each reports success.
#include <gtest/gtest.h>

#include "sim/game_double.h"
#include "src/plugin_entry.h"

namespace {

using sim::HostCall;

// Only compared, never dereferenced here. It needs more than 32 bits, so a handle cut short on its
// way to the host would not match.
const auto module = reinterpret_cast<HINSTANCE>(0x00007FF612340000);

class PluginEntryTest : public testing::Test {
  protected:
    void SetUp() override { sim::resetGameDouble(); }
    void TearDown() override { sim::resetGameDouble(); }
};

TEST_F(PluginEntryTest, AttachRegistersScriptMainWithTheModuleHandle) {
    // Reason 1 is process attach; returning 0 for it would make Windows fail the load.
    EXPECT_EQ(DllMain(module, 1, nullptr), 1);
    const auto& d = sim::gameDouble();
    ASSERT_EQ(d.trace.size(), 1u);
    EXPECT_EQ(d.trace[0].type, HostCall::Type::scriptRegister);
    EXPECT_EQ(d.trace[0].module, module);
    ASSERT_EQ(d.scripts.size(), 1u);
    EXPECT_EQ(d.scripts[0].entry, &offhand::scriptMain);
}

TEST_F(PluginEntryTest, DetachUnregistersTheModuleWhetherUnloadingOrEnding) {
    int marker = 0;
    // For reason 0 Windows passes null when the library is freed and non-null when the process
    // ends; marker only supplies a non-null address.
    for (void* reserved : {static_cast<void*>(nullptr), static_cast<void*>(&marker)}) {
        // Without this the second pass would also count the first one's call.
        sim::resetGameDouble();
        EXPECT_EQ(DllMain(module, 0, reserved), 1);
        const auto& trace = sim::gameDouble().trace;
        ASSERT_EQ(trace.size(), 1u) << "reserved " << reserved;
        EXPECT_EQ(trace[0].type, HostCall::Type::scriptUnregister);
        EXPECT_EQ(trace[0].module, module);
    }
}

TEST_F(PluginEntryTest, OtherReasonsSucceedWithoutAHostCall) {
    for (DWORD reason : {2u, 3u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DllMain(module, reason, nullptr), 1) << "reason " << reason;
    }
    // The trace is not cleared between reasons, so this one check covers all five.
    EXPECT_TRUE(sim::gameDouble().trace.empty());
}

}  // namespace
