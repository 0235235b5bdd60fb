// Every file-system situation of the table, saved into directly: the save lands wherever a
// plain write would, leaves the old text wherever that would not open, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim/game_folder.h"
#include "src/persistence/holster_state_file.h"
#include "tests/support/file_situations.h"

namespace {

using testing_support::FileSituation;

class SaveInSituation : public testing::TestWithParam<FileSituation> {};

TEST_P(SaveInSituation, LandsWhereAPlainWriteWouldAndTouchesNothingElse) {
    const FileSituation& situation = GetParam();
    sim::GameFolder folder;
    sim::writeStateFile(testing_support::oldState);
    if (const char* notHere = situation.setUp()) {
        if (situation.release != nullptr) {
            situation.release();
        }
        GTEST_SKIP() << notHere;
    }
    offhand::saveHolsterState(offhand::Hash{2779093147}, false, false);
    EXPECT_EQ(testing_support::checkAfterSave(situation), "");
}

// The check itself sees the whole game folder: a Tandrel that went is a difference even where
// the row expects Tandrel empty.
TEST(FileSituationCheck, SeesTandrelGoneWhereItMustStayEmpty) {
    sim::GameFolder folder;
    std::filesystem::remove_all(offhand::holsterStateFolder);
    FileSituation emptyTandrel{.name = "EmptyTandrel",
                               .after = testing_support::AfterSave::nothing,
                               .setUp = [] { return static_cast<const char*>(nullptr); },
                               .tandrel = {}};
    EXPECT_NE(testing_support::checkAfterSave(emptyTandrel), "");
}

INSTANTIATE_TEST_SUITE_P(FileSituations, SaveInSituation,
                         testing::ValuesIn(testing_support::fileSituations()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
