#include "mines/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace mines {
namespace {

TEST(MinesDocuments, AFreshGameIsWrittenInMemberOrderAndRestoresTheSameField) {
    Board board = Board::create(3, 4, 3, 8);
    std::string text = *qel_json::write(board.to_save(Difficulty::Medium));
    EXPECT_EQ(text, R"({"difficulty":"Medium","cols":3,"rows":4,"mines":3,)"
                    R"("mine":[false,false,false,false,false,false,false,false,false,false,false,false],)"
                    R"("state":[0,0,0,0,0,0,0,0,0,0,0,0],"laid":false,"elapsed":0.0,"seed":9})");
    auto read = qel_json::read<SaveState>(text);
    ASSERT_TRUE(read);
    auto restored = Board::from_save(*read);
    ASSERT_TRUE(restored);
    Board original = board;
    original.reveal(5);
    restored->first.reveal(5);
    EXPECT_EQ(restored->first.mine, original.mine);
}

TEST(MinesDocuments, UnreadableSavesAndRecords) {
    const std::string good = *qel_json::write(Board::create(3, 3, 0, 1).to_save(Difficulty::Easy));
    ASSERT_TRUE(qel_json::read<SaveState>(good));
    auto replaced = [&](std::string from, std::string to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string bad_saves[] = {
        replaced("\"Easy\"", "\"easy\""), replaced("[0,", "[256,"),
        replaced("[0,", "[-1,"),          replaced("\"elapsed\":0", "\"elapsed\":null"),
        replaced(",\"seed\":1", ""),      good + "x",
    };
    for (const std::string& text : bad_saves) EXPECT_FALSE(qel_json::read<SaveState>(text)) << text;

    EXPECT_TRUE(qel_json::read<Records>(R"({"played":[1,2,3],"won":[0,1,2],"best":[null,12.5,null]})"));
    const char* bad_records[] = {
        R"({"played":[1,2,3],"won":[0,1,2]})",
        R"({"played":[1,2,3],"won":[0,1,2],"best":[null,1]})",
        R"({"played":[1,2,3,4],"won":[0,1,2],"best":[null,null,null]})",
        R"({"played":[1,2,-3],"won":[0,1,2],"best":[null,null,null]})",
    };
    for (const char* text : bad_records) EXPECT_FALSE(qel_json::read<Records>(text)) << text;
}

TEST(MinesDocuments, RecordsAndSettingsRoundTripWithTheirDefaults) {
    Records records;
    records.record(Difficulty::Hard, true, 61.25);
    records.best[Difficulty::Easy] = NAN;
    std::string text = *qel_json::write(records);
    EXPECT_EQ(text, R"({"played":[0,0,1],"won":[0,0,1],"best":[null,null,61.25]})");
    EXPECT_EQ(qel_json::read<Records>(text)->best[Difficulty::Hard], 61.25);

    EXPECT_EQ(*qel_json::read<Settings>("{}"), Settings{});
    Settings settings{false, true, true, Difficulty::Hard};
    EXPECT_EQ(*qel_json::write(settings),
              R"({"sounds":false,"vibrations":true,"instructions_shown":true,"difficulty":"Hard"})");
    EXPECT_EQ(qel_json::read<Settings>(R"([false,false])"), (Settings{false, false, false, Difficulty::Easy}));
}

}  // namespace
}  // namespace mines

namespace mines {
namespace {

namespace prefs = qel_part_preferences;

TEST(MinesDocuments, KeysAndResettingWithNoScreenOpen) {
    gamekit::test::StoreFolder folder("mines");
    EXPECT_EQ(documents().save, kSaveKey);
    EXPECT_EQ(documents().settings, kSettingsKey);
    EXPECT_EQ(documents().records, kRecordsKey);

    Records records;
    records.record(Difficulty::Easy, true, 42);
    gamekit::store(kRecordsKey, records);
    gamekit::store(kSettingsKey, Settings{});
    EXPECT_EQ(gamekit::load<Records>(kRecordsKey), records);
    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::get("save.mines.records"));
    EXPECT_TRUE(prefs::get("save.mines.settings")) << "only the records go";
    EXPECT_TRUE(reset_records()) << "nothing stored is no error";

    // Damaged records are set aside; the settings beside them stay.
    prefs::set("save.mines.records", R"({"played":[1,2,3],"won":[0,1,2],"best":[null,1]})");
    EXPECT_FALSE(gamekit::load<Records>(kRecordsKey));
    EXPECT_TRUE(prefs::get("save.mines.records.unreadable"));
    EXPECT_EQ(gamekit::load<Settings>(kSettingsKey), Settings{});
}

// A stored field far larger than any dealt board (a million cells) reads, is refused, and the
// screen deals a new game instead; the records and settings beside it stay.
TEST(MinesDocuments, AStoredFieldTooLargeToPlayIsRefusedAndNothingElseIsLost) {
    gamekit::test::StoreFolder folder("mines");
    Records records;
    records.record(Difficulty::Hard, true, 90);
    gamekit::store(kRecordsKey, records);
    gamekit::store(kSettingsKey, Settings{.instructions_shown = true});
    SaveState huge;
    huge.cols = huge.rows = 1000;
    huge.mines = 55;
    huge.mine.assign(1000 * 1000, false);
    huge.state.assign(1000 * 1000, 0);
    huge.state[0] = 1;
    ASSERT_TRUE(gamekit::store(kSaveKey, huge));

    std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey);
    ASSERT_TRUE(saved) << "well formed, so it reads";
    EXPECT_FALSE(Board::from_save(*saved));
    EXPECT_EQ(gamekit::load<Records>(kRecordsKey), records);
    EXPECT_EQ(gamekit::load<Settings>(kSettingsKey), Settings{.instructions_shown = true});
}

}  // namespace
}  // namespace mines
