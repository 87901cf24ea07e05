#include "basketball/documents.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace basketball {
namespace {

constexpr const char* kNewSoloMatch =
    R"({"difficulty":"Medium","humans":1,"count":1,"turn":0,"scores":[0,0,0,0],"round_wins":[0,0,0,0],)"
    R"("recorded":false,"remaining":45.0,"running":false,"finished":false,"elapsed":0.0,"countdown":0.0,)"
    R"("balls":[],"ready_x":-1.2549900398011133,"ready_age":0.0,"net_age":10.0,"rim_age":10.0,)"
    R"("rotation":0.0,"transition":0.0,"end_wait":0.0,"shot_index":0,"accumulator":0.0})";

std::string with(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MatchDocument, ANewSoloMatchIsWrittenInMemberOrder) {
    EXPECT_EQ(*qel_json::write(new_game(1, Difficulty::Medium)), kNewSoloMatch);
}

TEST(MatchDocument, AMatchInPlayReadsBackAsItWasWithoutItsEvents) {
    Game game = new_game(3, Difficulty::Hard);
    game.turn = 2;
    game.scores = {4, 0, 7, 0};
    game.round_wins = {1, 2, 0, 0};
    game.running = true;
    game.remaining = 12.345678901234567;
    game.balls.push_back(Ball{.p = {0.1, -3.5, 14}, .v = {-1, 2.5e-7, 9}, .age = 0.5, .spin = 1.25, .below = true});
    game.balls.push_back(Ball{.scored = true, .fade = 0.3});
    game.shot_index = 4294967295u;
    game.events.push_back({Event::Kind::Throw, 0});
    std::expected<Game, qel_json::Error> back = qel_json::read<Game>(*qel_json::write(game));
    ASSERT_TRUE(back) << back.error().message;
    game.events.clear();
    EXPECT_EQ(back->balls, game.balls);
    EXPECT_EQ(*qel_json::write(*back), *qel_json::write(game));
    EXPECT_TRUE(back->events.empty());
}

TEST(MatchDocument, ReadsWhatItShouldAndRefusesTheRest) {
    const std::string ball =
        R"({"p":{"x":0,"y":1,"z":2},"v":[0,0,0],"age":0,"spin":0,"scored":false,"below":false,"fade":0})";
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"the members in another order with an extra one",
         R"({"extra":{"deep":[1,2]},"accumulator":0.0,)" +
             std::string(kNewSoloMatch).substr(1, std::string(kNewSoloMatch).size() - 2 - 18) + "}",
         true},
        {"a member missing", with(kNewSoloMatch, R"("end_wait":0.0,)", ""), false},
        {"a member twice", with(kNewSoloMatch, R"("turn":0,)", R"("turn":0,"turn":0,)"), false},
        {"an unknown member repeating a name inside it", with(kNewSoloMatch, "{", R"({"comment":{"a":1,"a":2},)"),
         true},
        {"difficulty in lower case", with(kNewSoloMatch, R"("Medium")", R"("medium")"), false},
        {"difficulty as an object", with(kNewSoloMatch, R"("Medium")", R"({"Medium":null})"), true},
        {"difficulty of another name", with(kNewSoloMatch, R"("Medium")", R"("Expert")"), false},
        {"three scores", with(kNewSoloMatch, R"("scores":[0,0,0,0])", R"("scores":[0,0,0])"), false},
        {"five scores", with(kNewSoloMatch, R"("scores":[0,0,0,0])", R"("scores":[0,0,0,0,0])"), false},
        {"humans of -1", with(kNewSoloMatch, R"("humans":1)", R"("humans":-1)"), false},
        {"humans of 1.5", with(kNewSoloMatch, R"("humans":1)", R"("humans":1.5)"), false},
        {"humans of 1e0", with(kNewSoloMatch, R"("humans":1)", R"("humans":1e0)"), false},
        {"shot index beyond 32 bits", with(kNewSoloMatch, R"("shot_index":0)", R"("shot_index":4294967296)"), false},
        {"remaining as a whole number", with(kNewSoloMatch, R"("remaining":45.0)", R"("remaining":30)"), true},
        {"a number as null", with(kNewSoloMatch, R"("remaining":45.0)", R"("remaining":null)"), false},
        {"a ball in both forms",
         with(kNewSoloMatch, R"("balls":[])",
              "\"balls\":[" + ball + "," + R"([{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0},0,0,false,false,0])" + "]"),
         true},
        {"a ball short of a member", with(kNewSoloMatch, R"("balls":[])", R"("balls":[{"p":{"x":0,"y":0,"z":0}}])"),
         false},
        {"a vector of two numbers",
         with(kNewSoloMatch, R"("balls":[])", "\"balls\":[" + with(ball, R"({"x":0,"y":1,"z":2})", "[0,1]") + "]"),
         false},
        {"text after the match", std::string(kNewSoloMatch) + " x", false},
        {"the array form", R"(["Easy",2,2,1,[1,2,0,0],[0,0,0,0],false,3.5,true,false,1,0,[],0,0,10,10,3.14,0,0,1,0])",
         true},
        {"the array form one short",
         R"(["Easy",2,2,1,[1,2,0,0],[0,0,0,0],false,3.5,true,false,1,0,[],0,0,10,10,3.14,0,0,1])", false},
    };
    for (const Case& c : cases) {
        std::expected<Game, qel_json::Error> read = qel_json::read<Game>(c.text);
        EXPECT_EQ(read.has_value(), c.reads) << c.name << (read ? std::string() : ": " + read.error().message);
    }
    // A stored countdown is kept as it is.
    std::expected<Game, qel_json::Error> counting =
        qel_json::read<Game>(with(kNewSoloMatch, R"("countdown":0.0)", R"("countdown":5.0)"));
    ASSERT_TRUE(counting);
    EXPECT_EQ(counting->countdown, 5.0);
}

TEST(DifficultyDocument, IsABareStringOrItsObjectForm) {
    EXPECT_EQ(*qel_json::write(Difficulty::Hard), R"("Hard")");
    struct Case {
        const char* text;
        std::optional<Difficulty> read;
    };
    const Case cases[] = {
        {R"("Easy")", Difficulty::Easy},
        {R"("Medium")", Difficulty::Medium},
        {R"( "Hard" )", Difficulty::Hard},
        {R"({"Hard":null})", Difficulty::Hard},
        {"Hard", std::nullopt},
        {R"("hard")", std::nullopt},
        {R"({"Hard":1})", std::nullopt},
        {R"({"Hard":null,"Easy":null})", std::nullopt},
    };
    for (const Case& c : cases) {
        std::expected<Difficulty, qel_json::Error> read = qel_json::read<Difficulty>(c.text);
        EXPECT_EQ(read ? std::optional<Difficulty>(*read) : std::nullopt, c.read) << c.text;
    }
}

class StoredDocuments : public gamekit::test::OwnStore {
protected:
    StoredDocuments() : OwnStore("basketball") {}
};

TEST_F(StoredDocuments, AnUnreadableMatchIsSetAsideAndTheOthersStay) {
    qel_part_preferences::set(gamekit::save_key(kSaveKey), with(kNewSoloMatch, R"("end_wait":0.0,)", ""));
    gamekit::store(kDifficultyKey, Difficulty::Hard);
    EXPECT_FALSE(gamekit::load<Game>(kSaveKey));
    EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kSaveKey)));
    EXPECT_EQ(gamekit::load<Difficulty>(kDifficultyKey), Difficulty::Hard);
}

}  // namespace
}  // namespace basketball
