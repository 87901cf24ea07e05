#include "fruitduel/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fruitduel {
namespace {

const std::string kSword =
    R"({"age":0.0,"active":false,"failed":false,"hit":false,"hit_age":0.0,"contact":{"x":0.0,"y":0.0}})";

// A stored two-human match, every member written out as the program writes it.
std::string stored_match() {
    return R"({"humans":2,"count":2,"scores":[3,1,0,0],"difficulty":1,"item":4,"item_age":0.25,"item_angle":17.0,)"
           R"("item_duration":2.5,"first":null,"played":[false,false,false,false],"swords":[)" +
           kSword + "," + kSword + "," + kSword + "," + kSword +
           R"(],"reset_in":0.0,"split_age":-1.0,"split_offset":{"x":0.0,"y":0.0},"split_rotation":0.0,)"
           R"("finished":false,"seed":987654321,"cpu_wait":0.5,"cpu_will_tap":true,"accumulator":0.001})";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MatchDocument, IsWrittenCompactlyInMemberOrderAndReadsBack) {
    auto read = qel_json::read<SavedMatch>(stored_match());
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(qel_json::write(*read).value(), stored_match());

    // A match in play, with a cut and a struck decoy, comes back exactly.
    Game game = Game::new_match(3, 0xfeedface12345678ull);
    game.first = 2;
    game.split_age = 0.1;
    game.split_offset = {1.5, -1.6};
    game.swords[1] = {
        .age = 0.4, .active = true, .failed = true, .hit = true, .hit_age = 0.185, .contact = {0.1, -0.7}};
    game.accumulator = 0.002;
    auto back = qel_json::read<SavedMatch>(qel_json::write(to_save(game)).value());
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(from_save(*back), game);
}

TEST(MatchDocument, ReadingRules) {
    std::string sword_without_contact = R"({"age":0.3,"active":true,"failed":false,"hit":false,"hit_age":0.0})";
    std::string match_array = R"([2,2,[3,1,0,0],1,4,0.25,17,2.5,null,[false,false,false,false],[)" + kSword + "," +
                              kSword + "," + kSword + "," + kSword +
                              R"(],0,-1,[0,0],0,false,987654321,0.5,true,0.001])";
    struct Row {
        const char* name;
        std::string text;
        // Empty: reads as the stored match, with `check` holding.
        std::string error;
        bool (*check)(const SavedMatch&) = nullptr;
    };
    const Row rows[] = {
        {"first left out", replaced(stored_match(), R"("first":null,)", ""), "",
         [](const SavedMatch& m) { return !m.first; }},
        {"first given", replaced(stored_match(), R"("first":null)", R"("first":1)"), "",
         [](const SavedMatch& m) { return m.first == 1u; }},
        {"contact left out", replaced(stored_match(), kSword, sword_without_contact), "",
         [](const SavedMatch& m) {
             return m.swords.values[0].contact == SavedPoint{} && m.swords.values[0].age == 0.3;
         }},
        {"a sword as five values", replaced(stored_match(), kSword, "[0.3,true,false,false,0.0]"), "",
         [](const SavedMatch& m) { return m.swords.values[0].active && m.swords.values[0].contact == SavedPoint{}; }},
        {"a whole number for a real", replaced(stored_match(), R"("item_age":0.25)", R"("item_age":3)"), "",
         [](const SavedMatch& m) { return m.item_age == 3.0; }},
        {"unknown members skipped",
         replaced(stored_match(), R"("humans":2,)", R"("humans":2,"x":[1,{"y":[]}],"z":null,)"), "",
         [](const SavedMatch& m) { return m.humans == 2; }},
        {"the array form", match_array, "",
         [](const SavedMatch& m) { return qel_json::write(m).value() == stored_match(); }},
        {"a vector as an array",
         replaced(stored_match(), R"("split_offset":{"x":0.0,"y":0.0})", R"("split_offset":[1.5,2])"), "",
         [](const SavedMatch& m) {
             return m.split_offset == SavedPoint{1.5, 2};
         }},
        {"three scores", replaced(stored_match(), "[3,1,0,0]", "[3,1,0]"), "expected an array of length 4"},
        {"five scores", replaced(stored_match(), "[3,1,0,0]", "[3,1,0,0,0]"), "after an array of length 4"},
        {"three swords", replaced(stored_match(), kSword + "," + kSword + "]", kSword + "]"), "array of length 4"},
        {"humans 1.0", replaced(stored_match(), R"("humans":2)", R"("humans":1.0)"), "integer"},
        {"humans -1", replaced(stored_match(), R"("humans":2)", R"("humans":-1)"), "-1"},
        {"a score beyond 32 bits", replaced(stored_match(), "[3,1,0,0]", "[4294967296,1,0,0]"), "4294967296"},
        {"null for a real", replaced(stored_match(), R"("cpu_wait":0.5)", R"("cpu_wait":null)"), ""},
        {"a real too large", replaced(stored_match(), R"("cpu_wait":0.5)", R"("cpu_wait":1e999)"), ""},
        {"a sword without hit_age",
         replaced(stored_match(), kSword, R"({"age":0.0,"active":false,"failed":false,"hit":false})"),
         "missing member \"hit_age\""},
        {"a sword of four values", replaced(stored_match(), kSword, "[0.3,true,false,false]"), "hit_age"},
        {"a member twice", replaced(stored_match(), R"("count":2,)", R"("count":2,"count":2,)"), "count"},
        {"no accumulator", replaced(stored_match(), R"(,"accumulator":0.001)", ""), "missing member \"accumulator\""},
        {"the array form one short", replaced(match_array, ",0.001]", "]"), ""},
        {"text after the document", stored_match() + " x", ""},
        {"white space after the document", stored_match() + " \t\r\n", "", [](const SavedMatch&) { return true; }},
    };
    for (const Row& row : rows) {
        auto read = qel_json::read<SavedMatch>(row.text);
        if (row.check) {
            ASSERT_TRUE(read.has_value()) << row.name << ": " << read.error().message;
            EXPECT_TRUE(row.check(*read)) << row.name;
        } else {
            ASSERT_FALSE(read.has_value()) << row.name;
            EXPECT_NE(read.error().message.find(row.error), std::string::npos)
                << row.name << ": " << read.error().message;
        }
    }
}

TEST(MatchDocument, ResumedOnlyForTheSameHumansAndWhenPlausible) {
    SavedMatch saved = qel_json::read<SavedMatch>(stored_match()).value();
    EXPECT_TRUE(resumable(saved, 2));
    EXPECT_FALSE(resumable(saved, 1)) << "a two-human match is not resumed for one person";
    EXPECT_FALSE(resumable(saved, 3));

    struct Row {
        const char* name;
        void (*spoil)(SavedMatch&);
    };
    const Row rows[] = {
        {"a score of 11", [](SavedMatch& m) { m.scores.values[0] = 11; }},
        {"first 2 of 2 players", [](SavedMatch& m) { m.first = 2; }},
        {"no item", [](SavedMatch& m) { m.item = 6; }},
        {"count 3 for two humans", [](SavedMatch& m) { m.count = 3; }},
        {"hit after the sword's age", [](SavedMatch& m) { m.swords.values[3].hit_age = 1; }},
    };
    for (const Row& row : rows) {
        SavedMatch spoilt = saved;
        row.spoil(spoilt);
        EXPECT_FALSE(resumable(spoilt, 2)) << row.name;
    }
}

TEST(MatchDocument, AdmissionMakesAStoredMatchSafeToRun) {
    Game game = from_save(qel_json::read<SavedMatch>(stored_match()).value());
    game.seed = 0;
    game.accumulator = 1e300;
    ASSERT_TRUE(game.is_valid()) << "neither is refused by the check";
    Game running = admitted(game);
    EXPECT_EQ(running.seed, 1u);
    EXPECT_GE(running.accumulator, 0);
    EXPECT_LT(running.accumulator, STEP);
    // The update returns, having run the 24 steps of 0.1 s and at most the one step waiting.
    double before = running.item_age;
    running.update(0.1);
    EXPECT_LE(running.item_age - before, 25.5 * STEP);

    game.accumulator = -5;
    EXPECT_EQ(admitted(game).accumulator, 0);
    game.accumulator = 0.003;
    EXPECT_EQ(admitted(game).accumulator, 0.003);
    game.seed = 42;
    EXPECT_EQ(admitted(game).seed, 42u);
}

}  // namespace
}  // namespace fruitduel
