#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "moles/model.hpp"
#include "moles/screen.hpp"
#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace moles {
namespace {

// A match as it is stored, every member in order, whole floats keeping their fraction.
constexpr const char* kStored = R"({"players":2,"scores":[4,7,0,0],"cells":[0,1,0,0,0,0,2,0,0,0,0],"finished":false,)"
                                R"("round_wins":[1,0,0,0],"recorded":false,"elapsed":12.5,"seed":1234567890123,)"
                                R"("mole_age":[0.0,0.4,1.5,0.0,0.0,0.0,1.25,0.0,0.0,0.0,0.0],"countdown":0.0})";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MolesDocuments, AMatchIsWrittenInMemberOrderAndReadsBackTheSame) {
    const std::expected<Match, qel_json::Error> read = qel_json::read<Match>(kStored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->players, 2U);
    EXPECT_EQ(read->scores[1], 7U);
    EXPECT_EQ(read->cells[6], 2);
    EXPECT_EQ(read->round_wins[0], 1U);
    EXPECT_EQ(read->seed, 1234567890123U);
    EXPECT_EQ(read->mole_age[6], 1.25);
    EXPECT_EQ(qel_json::write(*read).value_or(""), kStored);

    // A fresh match round-trips exactly, and so does the array form.
    const Match fresh = Match::create(4, 0xffffffffffffffffULL, {3, 0, 2, 9});
    EXPECT_EQ(qel_json::read<Match>(qel_json::write(fresh).value_or("")).value_or(Match{}), fresh);
    const std::string array = R"([2,[4,7,0,0],[0,1,0,0,0,0,2,0,0,0,0],false,[1,0,0,0],false,12.5,1234567890123,)"
                              R"([0.0,0.4,1.5,0.0,0.0,0.0,1.25,0.0,0.0,0.0,0.0],0.0])";
    EXPECT_EQ(qel_json::read<Match>(array).value_or(Match{}), *read);
}

TEST(MolesDocuments, LeftOutSkippedAndLooselyWrittenMembers) {
    const std::string without_series =
        replaced(replaced(kStored, R"("round_wins":[1,0,0,0],)", ""), R"("recorded":false,)", "");
    const Match plain = qel_json::read<Match>(without_series).value_or(Match{});
    EXPECT_EQ(plain.round_wins, (std::array<std::uint32_t, kColours>{}));
    EXPECT_FALSE(plain.recorded);
    EXPECT_EQ(plain.scores[1], 7U);

    const std::string extra = replaced(kStored, R"("players":2,)", R"("players":2,"theme":{"a":[1,2]},)");
    EXPECT_EQ(qel_json::read<Match>(extra).value_or(Match{}), qel_json::read<Match>(kStored).value_or(Match{}));
    const Match whole =
        qel_json::read<Match>(replaced(kStored, R"("elapsed":12.5)", R"("elapsed":5)")).value_or(Match{});
    EXPECT_EQ(whole.elapsed, 5.0);
    EXPECT_TRUE(qel_json::read<Match>(std::string(" \n") + kStored + "\t "));
}

TEST(MolesDocuments, UnreadableMatches) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"countdown twice", replaced(kStored, R"("countdown":0.0)", R"("countdown":0.0,"countdown":1.0)")},
        {"three scores", replaced(kStored, "[4,7,0,0]", "[4,7,0]")},
        {"five scores", replaced(kStored, "[4,7,0,0]", "[4,7,0,0,0]")},
        {"a cell of 256", replaced(kStored, "[0,1,0,0,0,0,2,", "[0,256,0,0,0,0,2,")},
        {"negative players", replaced(kStored, R"("players":2)", R"("players":-2)")},
        {"fractional players", replaced(kStored, R"("players":2)", R"("players":2.5)")},
        {"a null float", replaced(kStored, R"("elapsed":12.5)", R"("elapsed":null)")},
        {"no seed", replaced(kStored, R"("seed":1234567890123,)", "")},
        {"text after the object", std::string(kStored) + " x"},
        {"a number", "42"},
        {"an array of nine",
         R"([2,[4,7,0,0],[0,1,0,0,0,0,2,0,0,0,0],false,[1,0,0,0],false,12.5,1,[0,0,0,0,0,0,0,0,0,0,0]])"},
    };
    for (const Case& each : cases) EXPECT_FALSE(qel_json::read<Match>(each.text)) << each.what;
}

class MolesStore : public gamekit::test::OwnStore {
protected:
    MolesStore() : OwnStore("moles") {}
};

TEST_F(MolesStore, TheMatchAndSettingsLiveUnderTheGamesKeysAndDamageIsSetAside) {
    const Match match = Match::create(3, 77, {});
    gamekit::store(kSaveKey, match);
    gamekit::store(kSettingsKey, gamekit::GameSettings{false, true, true});
    EXPECT_TRUE(qel_part_preferences::get("save.moles.v1"));
    EXPECT_EQ(gamekit::load<Match>(kSaveKey), match);

    const std::string damaged = replaced(qel_json::write(match).value_or(""), R"("players":3)", R"("players":"3")");
    qel_part_preferences::set("save.moles.v1", damaged);
    EXPECT_EQ(gamekit::load<Match>(kSaveKey), std::nullopt);
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{false, true, true}));

    qel_part_preferences::set("save.moles.settings", R"({"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{true, false, true}));
    qel_part_preferences::set("save.moles.settings", R"({"sounds":false})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), std::nullopt);
}

}  // namespace
}  // namespace moles
