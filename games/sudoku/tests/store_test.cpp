#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gamekit/documents.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "sudoku/settings.hpp"
#include "gamekit_testing/store.hpp"

namespace sudoku {
namespace {

// A preference store of the test's own.
class Store : public gamekit::test::OwnStore {
protected:
    Store() : OwnStore("sudoku") {}
};

TEST_F(Store, ResettingTheRecordsDropsTheEntryAndTellsAnOpenScreen) {
    qel_test::on_fresh_thread([] {
        gamekit::store(kRecordsKey, Records{BestTimes{{312, 0, 0, 0}}, 4});
        ASSERT_TRUE(gamekit::load<Records>(kRecordsKey));
        reset_records();
        EXPECT_FALSE(gamekit::load<Records>(kRecordsKey)) << "with no screen open";

        gamekit::store(kRecordsKey, Records{BestTimes{{312, 0, 0, 0}}, 4});
        int resets = 0;
        gamekit::register_reset_hook(kRecordsKey, std::make_shared<const std::function<void()>>([&] { ++resets; }));
        reset_records();
        EXPECT_FALSE(gamekit::load<Records>(kRecordsKey));
        EXPECT_EQ(resets, 1);
    });
}

TEST_F(Store, AnUnreadableSettingsDocumentIsSetAsideNotLost) {
    qel_test::on_fresh_thread([] {
        const std::string text = R"({"sounds":false,"default_difficulty":"Hard","instructions_shown":true})";
        qel_part_preferences::set(gamekit::save_key(kSettingsKey), text);
        EXPECT_FALSE(gamekit::load<Settings>(kSettingsKey)) << "vibrations is required";
        EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSettingsKey) + ".unreadable"), text);
        EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kSettingsKey)));
    });
}

}  // namespace
}  // namespace sudoku
