#include "memory/documents.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model_fixture.hpp"
#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace memory {
namespace {

// A fresh deal's text, every member in order: `wait` is "0.0", an absent card null.
constexpr const char* kFreshSeedOne =
    R"({"players":1,"turn":0,"scores":[0,0,0,0],)"
    R"("cells":[9,3,6,4,12,8,10,11,10,5,2,7,0,2,15,13,0,4,5,14,9,14,12,13,11,6,8,7,15,3],)"
    R"("matched":[false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,)"
    R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false,false],)"
    R"("seen":[false,false,false,false,false,false,false,false,false,false,false,false,false,false,false,)"
    R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false,false],)";

// The members of a match's text by name, to change, drop or repeat one.
using Members = std::vector<std::pair<std::string, std::string>>;

Members members_of(const Match& match) {
    auto array = [](const auto& values) {
        using Value = std::decay_t<decltype(values[0])>;
        return *qel_json::write(std::vector<Value>(values.begin(), values.end()));
    };
    auto card = [](const std::optional<std::uint64_t>& value) { return *qel_json::write(value); };
    return {{"players", std::to_string(match.players)},
            {"turn", std::to_string(match.turn)},
            {"scores", array(match.scores)},
            {"cells", array(std::vector<int>(match.cells.begin(), match.cells.end()))},
            {"matched", array(match.matched)},
            {"seen", array(match.seen)},
            {"rng", std::to_string(match.rng)},
            {"first", card(match.first)},
            {"second", card(match.second)},
            {"wait", *qel_json::write(match.wait)},
            {"moves", std::to_string(match.moves)},
            {"finished", match.finished ? "true" : "false"},
            {"round_wins", array(match.round_wins)},
            {"recorded", match.recorded ? "true" : "false"}};
}

std::string object_of(const Members& members) {
    std::string text = "{";
    for (const auto& [name, value] : members) text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + value;
    return text + "}";
}

Members without(Members members, std::initializer_list<std::string_view> names) {
    std::erase_if(members, [&](const auto& member) {
        return std::find(names.begin(), names.end(), member.first) != names.end();
    });
    return members;
}

Members with(Members members, std::string_view name, std::string value) {
    for (auto& member : members) {
        if (member.first == name) member.second = std::move(value);
    }
    return members;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MemoryDocuments, AMatchIsWrittenInMemberOrderAndReadsBackTheSame) {
    const Match fresh = Match::create(1, 1);
    const std::string text = *qel_json::write(fresh);
    EXPECT_EQ(text.substr(0, std::string(kFreshSeedOne).size()), kFreshSeedOne);
    EXPECT_EQ(
        text.substr(text.find(",\"first\"")),
        R"(,"first":null,"second":null,"wait":0.0,"moves":0,"finished":false,"round_wins":[0,0,0,0],"recorded":false})");
    EXPECT_EQ(qel_json::read<Match>(text), fresh);

    Match played = Match::create(3, 77);
    testing::collect_next_pair(played);
    played.reveal(5);
    played.reveal(testing::stranger(played, 5));
    played.tick(0.1);
    played.round_wins = {2, 0, 4000000000u, 0};
    played.rng = 18446744073709551615ULL;
    const std::string played_text = *qel_json::write(played);
    EXPECT_NE(played_text.find(R"("first":5,"second":)"), std::string::npos) << played_text;
    EXPECT_NE(played_text.find(R"("wait":0.1,)"), std::string::npos) << "the shortest form";
    EXPECT_EQ(qel_json::read<Match>(played_text), played);

    played.wait = 1.0;
    EXPECT_NE(qel_json::write(played)->find(R"("wait":1.0,)"), std::string::npos) << "whole values keep .0";
}

TEST(MemoryDocuments, LeftOutMembersTakeTheirDefaults) {
    Match fresh = Match::create(2, 31);
    fresh.seen[3] = true;
    const Members all = members_of(fresh);
    ASSERT_EQ(qel_json::read<Match>(object_of(all)), fresh);
    const auto read =
        qel_json::read<Match>(object_of(without(all, {"seen", "rng", "first", "second", "round_wins", "recorded"})));
    ASSERT_TRUE(read) << read.error().message;
    Match expected = fresh;
    expected.seen = {};
    expected.rng = 1;
    EXPECT_EQ(*read, expected);

    // A stored generator of 0 would never move again: it reads as 1.
    EXPECT_EQ(qel_json::read<Match>(object_of(with(all, "rng", "0")))->rng, 1u);

    // Unknown members are skipped whatever they hold; an integer `wait` is a number too.
    Members extra = all;
    extra.insert(extra.begin() + 2, {"later", R"({"a":[1,2,{"b":null}],"c":"d"})"});
    extra.push_back({"note", "null"});
    EXPECT_EQ(qel_json::read<Match>(object_of(extra)), fresh);
    EXPECT_EQ(qel_json::read<Match>(object_of(with(all, "wait", "0"))), fresh);

    // Members in any order.
    Members reversed(all.rbegin(), all.rend());
    EXPECT_EQ(qel_json::read<Match>(object_of(reversed)), fresh);
}

TEST(MemoryDocuments, TheArrayFormTakesTwelveToFourteenValues) {
    Match match = Match::create(4, 12);
    match.round_wins = {1, 2, 3, 4};
    match.recorded = true;
    const std::string values =
        R"([4,0,[0,0,0,0],)" + *qel_json::write(std::vector<int>(match.cells.begin(), match.cells.end())) + "," +
        *qel_json::write(std::vector<bool>(30, false)) + "," + *qel_json::write(std::vector<bool>(30, false)) + "," +
        std::to_string(match.rng) + ",null,null,0.0,0,false";
    Match twelve = match;
    twelve.round_wins = {};
    twelve.recorded = false;
    Match thirteen = match;
    thirteen.recorded = false;
    EXPECT_EQ(qel_json::read<Match>(values + "]"), twelve);
    EXPECT_EQ(qel_json::read<Match>(values + ",[1,2,3,4]]"), thirteen);
    EXPECT_EQ(qel_json::read<Match>(values + ",[1,2,3,4],true]"), match);
    EXPECT_FALSE(qel_json::read<Match>(values.substr(0, values.rfind(',')) + "]")) << "eleven values";
    EXPECT_FALSE(qel_json::read<Match>(values + ",[1,2,3,4],true,1]")) << "fifteen values";
}

TEST(MemoryDocuments, UnreadableMatches) {
    const Members good = members_of(Match::create(2, 5));
    ASSERT_TRUE(qel_json::read<Match>(object_of(good)));
    const std::string cells = members_of(Match::create(2, 5))[3].second;
    Members twice = good;
    twice.insert(twice.begin() + 2, {"turn", "1"});
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"turn given twice", object_of(twice)},
        {"29 cells", object_of(with(good, "cells", "[" + cells.substr(cells.find(',') + 1)))},
        {"31 cells", object_of(with(good, "cells", "[0," + cells.substr(1)))},
        {"a cell of 256", object_of(with(good, "cells", "[256" + cells.substr(cells.find(','))))},
        {"a card index below 0", object_of(with(good, "first", "-1"))},
        {"players -1", object_of(with(good, "players", "-1"))},
        {"a fractional turn", object_of(with(good, "turn", "0.5"))},
        {"three scores", object_of(with(good, "scores", "[0,0,0]"))},
        {"a number among the booleans", object_of(with(good, "recorded", "1"))},
        {"null where a number goes", object_of(with(good, "moves", "null"))},
        {"a string wait", object_of(with(good, "wait", "\"0\""))},
        {"moves beyond 32 bits", object_of(with(good, "moves", "4294967296"))},
        {"no wait", object_of(without(good, {"wait"}))},
        {"no cells", object_of(without(good, {"cells"}))},
        {"no finished", object_of(without(good, {"finished"}))},
        {"a comma before the brace", replaced(object_of(good), "}", ",}")},
        {"text after the brace", object_of(good) + " x"},
        {"a second value", object_of(good) + "{}"},
        {"empty", ""},
        {"an array of another record", "[1,2,3]"},
    };
    for (const Case& c : cases) EXPECT_FALSE(qel_json::read<Match>(c.text)) << c.name << ": " << c.text;
    EXPECT_TRUE(qel_json::read<Match>(" \t\r\n" + object_of(good) + "\n ")) << "whitespace around the value";
}

namespace prefs = qel_part_preferences;

class MemoryStore : public gamekit::test::OwnStore {
protected:
    MemoryStore() : OwnStore("memory") {}
};

TEST_F(MemoryStore, DocumentsAreKeptUnderTheGamesKeysAndDamageIsSetAside) {
    EXPECT_EQ(documents().save, kSaveKey);
    EXPECT_EQ(documents().settings, kSettingsKey);

    Match match = Match::create(2, 9);
    testing::collect_next_pair(match);
    gamekit::store(kSaveKey, match);
    gamekit::store(kSettingsKey, gamekit::GameSettings{false, true, true});
    EXPECT_TRUE(prefs::get("save.memory.v1"));
    EXPECT_EQ(gamekit::load<Match>(kSaveKey), match);

    // A damaged match is set aside, not lost, and the settings beside it stay.
    const std::string damaged = replaced(*qel_json::write(match), "\"turn\":0", "\"turn\":0,\"turn\":1");
    prefs::set("save.memory.v1", damaged);
    EXPECT_EQ(gamekit::load<Match>(kSaveKey), std::nullopt);
    EXPECT_EQ(prefs::get("save.memory.v1.unreadable"), damaged);
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{false, true, true}));
}

TEST_F(MemoryStore, SettingsWithoutSoundsHaveThemOnAndSoundsAloneIsUnreadable) {
    prefs::set("save.memory.settings", R"({"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{true, false, true}));
    prefs::set("save.memory.settings", R"({"sounds":false})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), std::nullopt);
    EXPECT_EQ(gamekit::default_feedback().instructions_shown, false);
}

}  // namespace
}  // namespace memory
