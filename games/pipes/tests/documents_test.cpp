#include "pipes/documents.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace pipes {
namespace {

constexpr const char* kNewPuzzle =
    R"({"size":5,"seed":15,"tiles":[3,6,6,10,9,5,10,6,3,2,10,3,2,9,3,9,5,6,6,14,2,10,7,3,2],)"
    R"("locked":[false,false,false,false,false,false,false,false,false,false,false,false,false,)"
    R"(false,false,false,false,false,false,false,false,false,false,false,false],"moves":0})";

TEST(PipesDocuments, ANewPuzzleIsWrittenInMemberOrderAndReadsBack) {
    Board board = Board::create(5, 15);
    auto text = qel_json::write(board.to_save());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kNewPuzzle);
    auto read = qel_json::read<SaveState>(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(Board::from_save(*read), board);

    // The largest move count and the largest seed come back unchanged; other members are skipped.
    auto big = qel_json::read<SaveState>(
        R"({"extra":{"a":[1]},"size":9,"seed":18446744073709551615,"tiles":[],"locked":[],"moves":4294967295})");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->moves, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(big->seed, std::numeric_limits<std::uint64_t>::max());
}

TEST(PipesDocuments, FromSaveChecks) {
    const SaveState fresh = Board::create(7, 99).to_save();
    const std::vector<std::uint8_t> network = generate_network(7, 99);
    struct Case {
        const char* name;
        SaveState save;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"as generated", fresh, true});
    {
        SaveState save = fresh;
        save.size = 6;
        cases.push_back({"size 6", save, false});
    }
    {
        SaveState save = Board::create(5, 99).to_save();
        save.size = 7;
        cases.push_back({"25 tiles at size 7", save, false});
    }
    {
        SaveState save = fresh;
        save.locked.pop_back();
        cases.push_back({"a lock flag short", save, false});
    }
    {
        SaveState save = fresh;
        save.tiles.push_back(1);
        save.locked.push_back(false);
        cases.push_back({"a tile too many", save, false});
    }
    {
        // A straight where the network has a bend, or the other way round; a value above 15.
        SaveState save = fresh;
        std::size_t i = 0;
        while (network[i] != 3 && network[i] != 6 && network[i] != 12 && network[i] != 9 && network[i] != 5 &&
               network[i] != 10) {
            ++i;
        }
        save.tiles[i] = (network[i] == 5 || network[i] == 10) ? 3 : 5;
        cases.push_back({"a straight for a bend", save, false});
        save.tiles[i] = static_cast<std::uint8_t>(network[i] | 16U);
        cases.push_back({"a value above 15", save, false});
    }
    {
        SaveState save = fresh;
        save.tiles = network;
        save.moves = 31;
        save.locked[3] = true;
        cases.push_back({"already solved, with a lock", save, true});
    }
    {
        SaveState save = fresh;
        save.seed = 98;
        cases.push_back({"the seed's bit 0 is ignored", save, true});
        save.seed = 101;
        cases.push_back({"another seed", save, false});
    }
    for (const Case& c : cases) {
        std::optional<Board> board = Board::from_save(c.save);
        EXPECT_EQ(board.has_value(), c.accepted) << c.name;
        if (board) {
            EXPECT_EQ(board->to_save(), c.save) << c.name;
        }
    }
}

TEST(PipesDocuments, UnreadableTexts) {
    const std::string tiles25 = R"("tiles":[3,6,6,10,9,5,10,6,3,2,10,3,2,9,3,9,5,6,6,14,2,10,7,3,2])";
    const char* saves[] = {
        R"({"size":5,"seed":15,"tiles":[256],"locked":[],"moves":0})",
        R"({"size":5,"seed":15,"tiles":[-1],"locked":[],"moves":0})",
        R"({"size":5,"seed":15,"tiles":[1.5],"locked":[],"moves":0})",
        R"({"size":5,"seed":15,"tiles":[],"locked":[],"moves":4294967296})",
        R"({"size":5,"seed":15,"tiles":[],"locked":[]})",
        R"({"size":5,"seed":15,"tiles":[],"locked":[0],"moves":0})",
        R"({"size":5,"size":5,"seed":15,"tiles":[],"locked":[],"moves":0})",
        R"({"size":5,"seed":15,"tiles":[],"locked":[],"moves":0} x)",
        R"([5,15,[],[],0])",
        "",
    };
    for (const char* text : saves) EXPECT_FALSE(qel_json::read<SaveState>(text)) << text;

    const char* records[] = {R"({"best":[null,null]})", R"({"best":[1,2,3,4]})", R"({"best":[-1,null,null]})", R"({})",
                             R"({"best":null})"};
    for (const char* text : records) EXPECT_FALSE(qel_json::read<Records>(text)) << text;
    auto empty = qel_json::read<Records>(R"({"best":[null,null,null],"other":1})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, Records{});

    EXPECT_FALSE(qel_json::read<Settings>(R"({})"));
    EXPECT_FALSE(qel_json::read<Settings>(R"({"shell":{"sounds":true,"vibrations":true}})"));
    auto settings = qel_json::read<Settings>(R"({"shell":{"vibrations":false,"instructions_shown":true},"x":0})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shell, (gamekit::GameSettings{true, false, true}));
}

TEST(PipesDocuments, RecordsAndSettingsAreWrittenCompactly) {
    Records records;
    records.record(5, 14);
    EXPECT_EQ(qel_json::write(records).value(), R"({"best":[14,null,null]})");
    EXPECT_EQ(qel_json::write(Settings{{true, true, false}}).value(),
              R"({"shell":{"sounds":true,"vibrations":true,"instructions_shown":false}})");
}

TEST(PipesRecords, FewestRotationsPerSize) {
    struct Case {
        std::optional<std::uint32_t> before;
        std::uint32_t moves;
        std::optional<std::uint32_t> after;
        bool changed;
    };
    const Case cases[] = {
        {35, 40, 35, false}, {50, 40, 40, true}, {std::nullopt, 40, 40, true}, {40, 40, 40, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        Records records;
        records.best.values = {3, c.before, 9};
        EXPECT_EQ(records.record(7, c.moves), c.changed);
        EXPECT_EQ(records.best.values[1], c.after);
        EXPECT_EQ(records.best.values[0], 3U) << "other sizes untouched";
        EXPECT_EQ(records.best.values[2], 9U) << "other sizes untouched";
    }
    Records records;
    EXPECT_THROW(records.record(6, 1), qel::Panic);
    EXPECT_THROW((void)records.best_for(0), qel::Panic);
}

namespace prefs = qel_part_preferences;

TEST(PipesDocuments, KeysStoringAndResettingWithNoScreenOpen) {
    gamekit::test::StoreFolder folder("pipes");
    EXPECT_EQ(documents().save, kSaveKey);
    EXPECT_EQ(documents().settings, kSettingsKey);
    EXPECT_EQ(documents().records, kRecordsKey);
    EXPECT_EQ(documents().reset, kRecordsKey);

    Records records;
    records.record(9, 120);
    gamekit::store(kRecordsKey, records);
    gamekit::store(kSaveKey, Board::create(9, 3).to_save());
    EXPECT_EQ(gamekit::load<Records>(kRecordsKey), records);
    EXPECT_TRUE(reset_records()) << "cleared with no screen open";
    EXPECT_FALSE(prefs::get("save.pipes.records"));
    EXPECT_TRUE(prefs::get("save.pipes.v1")) << "only the records go";

    // A damaged puzzle is set aside, not lost, and reads as none; the records beside it stay.
    gamekit::store(kRecordsKey, records);
    prefs::set("save.pipes.v1", R"({"size":5,"seed":15,"tiles":[256],"locked":[],"moves":0})");
    EXPECT_FALSE(gamekit::load<SaveState>(kSaveKey));
    EXPECT_TRUE(prefs::get("save.pipes.v1.unreadable"));
    EXPECT_EQ(gamekit::load<Records>(kRecordsKey), records);

    // A puzzle that reads but does not check stays stored; the screen starts a new one over it.
    SaveState wrong = Board::create(5, 15).to_save();
    wrong.size = 6;
    gamekit::store(kSaveKey, wrong);
    auto loaded = gamekit::load<SaveState>(kSaveKey);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(Board::from_save(*loaded));
    EXPECT_TRUE(prefs::get("save.pipes.v1"));
}

}  // namespace
}  // namespace pipes
