#include "snakes/documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace snakes {
namespace {

std::string written(const Game& game) { return qel_json::write(game).value(); }

// The text of a small two-seat match, with `replace` applied to it.
std::string document(const std::string& from = "", const std::string& to = "") {
    Game game = Game::create(2);
    game.riders[0].body = {{290, 460}};
    game.riders[1].body = {{70, 100}};
    std::string text = written(game);
    if (!from.empty()) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

TEST(SnakesDocument, WrittenCompactInMemberOrderAndReadBackEqual) {
    Game game = Game::create(3);
    game.countdown = 0;
    game.step(0.5, {});
    game.round_wins = {2, 0, 1, 0};
    const std::string text = written(game);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(text.rfind("{\"humans\":3,\"count\":3,\"riders\":[{\"pos\":{\"x\":", 0), 0u) << text.substr(0, 60);
    const std::vector<std::string> order = {
        "\"scores\"",   "\"elapsed\"", "\"countdown\":0.0", "\"finished\"",        "\"round_wins\":[2,0,1,0]",
        "\"recorded\"", "\"steps\"",   "\"growth\"",        "\"next_growth\":1.0", "\"accumulator\""};
    std::size_t at = 0;
    for (const std::string& member : order) {
        const std::size_t found = text.find(member, at);
        ASSERT_NE(found, std::string::npos) << member;
        at = found;
    }
    auto back = qel_json::read<Game>(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, game);
}

TEST(SnakesDocument, WhatReadsAndWhatDoesNot) {
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const std::string plain = document();
    const std::vector<Case> cases = {
        {"as written", plain, true},
        {"without round_wins and recorded", document(",\"round_wins\":[0,0,0,0],\"recorded\":false", ""), true},
        {"without steps", document("\"steps\":0,", ""), false},
        {"without growth", document("\"growth\":0,", ""), false},
        {"an unknown member", document("{\"humans\"", "{\"colour\":{\"deep\":[1,null]},\"humans\""), true},
        {"humans twice", document("{\"humans\":2", "{\"humans\":2,\"humans\":2"), false},
        {"humans 2.0", document("\"humans\":2", "\"humans\":2.0"), false},
        {"humans -1", document("\"humans\":2", "\"humans\":-1"), false},
        {"elapsed the integer 12", document("\"elapsed\":0.0", "\"elapsed\":12"), true},
        {"three scores", document("\"scores\":[0,0,0,0]", "\"scores\":[0,0,0]"), false},
        {"a score beyond 32 bits", document("\"scores\":[0,0,0,0]", "\"scores\":[4294967296,0,0,0]"), false},
        {"an angle of null", document("\"angle\":-1.5707963267948966", "\"angle\":null"), false},
        {"a point without y", document("{\"x\":290.0,\"y\":460.0}]", "{\"x\":290.0}]"), false},
        {"a point as an array", document("{\"x\":290.0,\"y\":460.0}]", "[290,460]]"), true},
        {"a point array of three", document("{\"x\":290.0,\"y\":460.0}]", "[290,460,1]]"), false},
        {"trailing text", plain + "x", false},
        {"trailing whitespace", plain + " \n\t", true},
        {"not JSON", "{\"humans\":", false},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Game>(c.text);
        EXPECT_EQ(read.has_value(), c.reads) << c.name << (read ? "" : ": " + read.error().message);
    }
    auto defaults = qel_json::read<Game>(cases[1].text);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_FALSE(defaults->recorded);
    auto twelve = qel_json::read<Game>(cases[8].text);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->elapsed, 12.0);
    // Scores of 2 read, but such a match is not resumed.
    auto two = qel_json::read<Game>(document("\"scores\":[0,0,0,0]", "\"scores\":[0,2,0,0]"));
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->is_valid());
}

TEST(SnakesDocument, TheArrayFormsHoldEveryValue) {
    const std::string rider = "[[290,460],-1.5,true,[[290,460],{\"y\":463,\"x\":290}]]";
    const std::string other = "{\"body\":[],\"alive\":false,\"angle\":1.5,\"pos\":{\"x\":70,\"y\":100}}";
    const std::string match =
        "[2,2,[" + rider + "," + other + "],[1,0,0,0],4.5,0,true,[3,1,0,0],false,540,4,5.2,0.001]";
    auto read = qel_json::read<Game>(match);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->riders[0].body.size(), 2u);
    EXPECT_EQ(read->riders[0].body[1], (Vec2{290, 463}));
    EXPECT_FALSE(read->riders[1].alive);
    EXPECT_EQ(read->round_wins, (std::array<std::uint32_t, 4>{3, 1, 0, 0}));
    EXPECT_EQ(read->steps, 540u);
    EXPECT_TRUE(read->is_valid());
    const std::string short_match = "[2,2,[" + rider + "," + other + "],[1,0,0,0],4.5,0,true,false,540,4,5.2,0.001]";
    EXPECT_FALSE(qel_json::read<Game>(short_match)) << "an array must hold all thirteen";
    EXPECT_FALSE(qel_json::read<Game>("[2,2,[[[290,460],-1.5,true]],[1,0,0,0],4.5,0,true,[0,0,0,0],false,1,1,1,0]"))
        << "a rider array of three";
}

class SnakesStore : public gamekit::test::OwnStore {
protected:
    SnakesStore() : OwnStore("snakes") {}
};

// A damaged stored match is set aside and gives none, leaving the settings beside it untouched.
TEST_F(SnakesStore, AnUnreadableStoredMatchGivesNoneAndKeepsTheSettings) {
    namespace prefs = qel_part_preferences;
    gamekit::store(kSettingsKey, gamekit::GameSettings{true, false, true});
    const std::string damaged = document("\"steps\":0,", "");
    prefs::set("save.snakes.v1", damaged);
    EXPECT_EQ(gamekit::load<Game>(kSaveKey), std::nullopt);
    EXPECT_EQ(prefs::get("save.snakes.v1.unreadable"), damaged);
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{true, false, true}));
    // Settings without "sounds" have them on; without "instructions_shown" they do not read.
    prefs::set("save.snakes.settings", R"({"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), (gamekit::GameSettings{true, false, true}));
    prefs::set("save.snakes.settings", R"({"sounds":true,"vibrations":false})");
    EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey), std::nullopt);
}

}  // namespace
}  // namespace snakes
