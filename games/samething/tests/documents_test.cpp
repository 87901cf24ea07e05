#include "samething/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace samething {
namespace {

// One human against the computer, 3 to 2, the computer's latest miss in slot 4.
const std::string kStored =
    R"({"humans":1,"difficulty":1,"cards":[[26,15,7,6,8,9,23,0],[11,3,14,9,31,29,20,1]],"scores":[3,2],)"
    R"("answer":9,"reveal":0.0,"last":0,"misses":[null,4],"cooldown":[0.0,0.12],"cpu_wait":4.68,)"
    R"("deal_age":1.0,"seed":5309051460878354983})";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::optional<Game> read_game(const std::string& text) {
    auto read = qel_json::read<SavedMatch>(text);
    if (!read) return std::nullopt;
    return from_save(*read);
}

TEST(SameThingDocument, TheStoredExampleReadsBackAndIsWrittenTheSame) {
    auto read = qel_json::read<SavedMatch>(kStored);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    Game game = from_save(*read);
    EXPECT_EQ(game.scores, (std::array<std::uint8_t, 2>{3, 2}));
    EXPECT_EQ(game.misses[0], std::nullopt);
    EXPECT_EQ(game.misses[1], 4u);
    EXPECT_EQ(game.cooldown[1], 0.12);
    EXPECT_TRUE(game.is_valid());
    EXPECT_EQ(qel_json::write(to_save(game)).value(), kStored);

    // A match in play comes back exactly, generator and timers included.
    Game played = Game::create(2, 0xfeedface12345678ULL);
    played.pick(0, 3);
    played.tick(0.0731);
    EXPECT_EQ(read_game(qel_json::write(to_save(played)).value()), played);
}

TEST(SameThingDocument, OtherOrderExtraMembersAndTheArrayFormReadTheSame) {
    Game expected = *read_game(kStored);
    const std::string reordered =
        R"({"seed":5309051460878354983,"deal_age":1,"extra":{"a":[1,2]},"cpu_wait":4.68,"cooldown":[0,0.12],)"
        R"("misses":[null,4],"last":0,"reveal":0,"answer":9,"scores":[3,2],)"
        R"("cards":[[26,15,7,6,8,9,23,0],[11,3,14,9,31,29,20,1]],"difficulty":1,"humans":1})";
    const std::string array_form =
        R"([1,1,[[26,15,7,6,8,9,23,0],[11,3,14,9,31,29,20,1]],[3,2],9,0,0,[null,4],[0,0.12],4.68,1.0,)"
        R"(5309051460878354983])";
    EXPECT_EQ(read_game(reordered), expected);
    EXPECT_EQ(read_game(array_form), expected);
}

TEST(SameThingDocument, UnreadableDocuments) {
    struct Row {
        const char* name;
        std::string text;
        const char* error;
    };
    const Row rows[] = {
        {"no seed", replaced(kStored, R"(,"seed":5309051460878354983)", ""), "missing member \"seed\""},
        {"a card of seven", replaced(kStored, "[26,15,7,6,8,9,23,0]", "[26,15,7,6,8,9,23]"), "array of length 8"},
        {"a card of nine", replaced(kStored, "[26,15,7,6,8,9,23,0]", "[26,15,7,6,8,9,23,0,1]"), "array of length 8"},
        {"three scores", replaced(kStored, "[3,2]", "[3,2,0]"), "array of length 2"},
        {"a score of 300", replaced(kStored, "[3,2]", "[300,2]"), ""},
        {"negative humans", replaced(kStored, R"("humans":1)", R"("humans":-1)"), ""},
        {"a fractional slot", replaced(kStored, "[null,4]", "[null,4.5]"), ""},
        {"a text for a miss", replaced(kStored, "[null,4]", R"([null,"4"])"), ""},
        {"a twice given member", replaced(kStored, R"("answer":9)", R"("answer":9,"answer":9)"), ""},
        {"eleven values", "[1,1,[[26,15,7,6,8,9,23,0],[11,3,14,9,31,29,20,1]],[3,2],9,0,0,[null,4],[0,0.12],4.68,1.0]",
         "struct Game with 12 elements"},
        {"thirteen values",
         "[1,1,[[26,15,7,6,8,9,23,0],[11,3,14,9,31,29,20,1]],[3,2],9,0,0,[null,4],[0,0.12],4.68,1.0,5,6]",
         "struct Game with 12 elements"},
        {"text after it", kStored + " x", ""},
        {"not a match", "true", ""},
    };
    for (const Row& row : rows) {
        auto read = qel_json::read<SavedMatch>(row.text);
        ASSERT_FALSE(read.has_value()) << row.name;
        EXPECT_NE(read.error().message.find(row.error), std::string::npos) << row.name << ": " << read.error().message;
    }
    EXPECT_TRUE(qel_json::read<SavedMatch>(kStored + " \t\r\n").has_value()) << "white space may follow";
}

TEST(SameThingDocument, ReadableButRefusedMatches) {
    struct Row {
        const char* name;
        std::string from;
        std::string to;
    };
    const Row rows[] = {
        {"three humans", R"("humans":1)", R"("humans":3)"},
        {"no humans", R"("humans":1)", R"("humans":0)"},
        {"difficulty 3", R"("difficulty":1)", R"("difficulty":3)"},
        {"last 2", R"("last":0)", R"("last":2)"},
        {"a picture 32", "[26,15,7,6,8,9,23,0]", "[26,15,7,6,8,9,23,32]"},
        {"a picture twice on a card", "[26,15,7,6,8,9,23,0]", "[26,15,7,6,8,9,23,26]"},
        {"the answer missing from card 1", "[11,3,14,9,31,29,20,1]", "[11,3,14,2,31,29,20,1]"},
        {"two shared pictures", "[11,3,14,9,31,29,20,1]", "[11,3,14,9,31,29,20,0]"},
        {"scores 10 and 10", "[3,2]", "[10,10]"},
        {"a score of 11", "[3,2]", "[11,2]"},
        {"a miss slot 8", "[null,4]", "[null,8]"},
        {"a lock-out of 0.5", "[0.0,0.12]", "[0.0,0.5]"},
        {"a negative lock-out", "[0.0,0.12]", "[-0.1,0.12]"},
        {"a reveal of 0.9", R"("reveal":0.0)", R"("reveal":0.9)"},
        {"a deal age of 1.5", R"("deal_age":1.0)", R"("deal_age":1.5)"},
    };
    for (const Row& row : rows) {
        std::optional<Game> game = read_game(replaced(kStored, row.from, row.to));
        ASSERT_TRUE(game.has_value()) << row.name << " reads";
        EXPECT_FALSE(game->is_valid()) << row.name;
    }

    // Bounds are included, a negative wait is fine, values that are not numbers are not.
    Game edge = *read_game(kStored);
    edge.cooldown = {0.45, 0};
    edge.reveal = 0.85;
    edge.deal_age = 0;
    edge.cpu_wait = -3;
    edge.scores = {10, 9};
    EXPECT_TRUE(edge.is_valid());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Member = double& (*)(Game&);
    for (Member member :
         {Member([](Game& g) -> double& { return g.reveal; }), Member([](Game& g) -> double& { return g.cooldown[0]; }),
          Member([](Game& g) -> double& { return g.deal_age; }),
          Member([](Game& g) -> double& { return g.cpu_wait; })}) {
        Game broken = edge;
        member(broken) = nan;
        EXPECT_FALSE(broken.is_valid());
    }
    Game infinite = edge;
    infinite.cpu_wait = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(infinite.is_valid());
}

}  // namespace
}  // namespace samething
