#include "paintfight/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace paintfight {
namespace {

// A round in play with every optional member set.
Game played() {
    Game game = Game::create(3);
    game.countdown = 0;
    for (std::size_t i = 0; i < 600; ++i) game.step({Vec2{1, 0.5}, Vec2{-1, 0}, Vec2{0, 1}}, 1.0 / 60);
    game.pickup = Vec2{90, 385};
    game.burst = Burst{{12.5, 40.25}, 7.5, 2};
    game.boosted_until = {9.5, 0, 11.25, 0};
    game.round_wins = {1, 0, 2, 0};
    game.picked_up = false;
    return game;
}

using Members = std::vector<std::pair<std::string, std::string>>;

// The stored text's members by name, to drop, repeat or change one.
Members members_of(const Game& game) {
    const std::string text = *qel_json::write(game);
    Members members;
    // Split the top-level object at its commas between members.
    std::size_t depth = 0;
    std::size_t start = 1;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') --depth;
        if ((c == ',' && depth == 0) || i + 2 == text.size()) {
            const std::string member = text.substr(start, (c == ',' && depth == 0 ? i : i + 1) - start);
            const std::size_t colon = member.find(':');
            members.emplace_back(member.substr(1, colon - 2), member.substr(colon + 1));
            start = i + 1;
        }
    }
    return members;
}

std::string object_of(const Members& members) {
    std::string text = "{";
    for (const auto& [name, value] : members) text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + value;
    return text + "}";
}

Members without(Members members, std::initializer_list<std::string_view> names) {
    std::erase_if(members, [&](const auto& member) {
        for (std::string_view name : names) {
            if (member.first == name) return true;
        }
        return false;
    });
    return members;
}

Members with(Members members, std::string_view name, std::string value) {
    for (auto& member : members) {
        if (member.first == name) member.second = std::move(value);
    }
    return members;
}

TEST(SavedMatch, WritesEveryMemberInOrderAndReadsItBack) {
    const Game game = played();
    const std::string text = *qel_json::write(game);
    EXPECT_EQ(text.find(' '), std::string::npos);
    std::vector<std::string> names;
    for (const auto& [name, value] : members_of(game)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"humans", "count", "riders", "paint", "scores", "elapsed", "countdown",
                                               "finished", "round_wins", "recorded", "steps", "pickup", "pickup_burst",
                                               "burst", "next_pickup", "boosted_until", "accumulator"}));
    EXPECT_EQ(qel_json::read<Game>(text), game);
    EXPECT_NE(text.find(R"("burst":[{"x":12.5,"y":40.25},7.5,2])"), std::string::npos);

    Game fresh = Game::create(1);
    EXPECT_EQ(qel_json::read<Game>(*qel_json::write(fresh)), fresh);
    // The collection flag is never stored.
    fresh.picked_up = true;
    EXPECT_FALSE(qel_json::read<Game>(*qel_json::write(fresh))->picked_up);
}

TEST(SavedMatch, DocumentsThatReadAndThatDoNot) {
    const Game game = played();
    const Members all = members_of(game);
    struct Case {
        const char* what;
        std::string text;
        bool reads;
    };
    std::string array_form = "[";
    for (const auto& [name, value] : all) array_form += (array_form.size() > 1 ? "," : "") + value;
    const std::string short_array = array_form.substr(0, array_form.rfind(',')) + "]";
    array_form += "]";
    const std::vector<Case> cases = {
        {"members in another order", object_of({all.rbegin(), all.rend()}), true},
        {"an unknown member", object_of(with(all, "steps", all[10].second + R"(,"colour":{"a":[1,2]})")), true},
        {"without steps", object_of(without(all, {"steps"})), false},
        {"without accumulator", object_of(without(all, {"accumulator"})), false},
        {"humans twice", object_of(all).insert(1, R"("humans":3,)"), false},
        {"trailing text", object_of(all) + " x", false},
        {"whitespace after", object_of(all) + " \n", true},
        {"elapsed null", object_of(with(all, "elapsed", "null")), false},
        {"a paint cell of 300", object_of(with(all, "paint", "[300]")), false},
        {"negative steps", object_of(with(all, "steps", "-1")), false},
        {"three scores", object_of(with(all, "scores", "[1,2,3]")), false},
        {"five boosts", object_of(with(all, "boosted_until", "[1,2,3,4,5]")), false},
        {"splash of two values", object_of(with(all, "burst", R"([{"x":1,"y":2},3])")), false},
        {"point without y", object_of(with(all, "pickup", R"({"x":1})")), false},
        {"point and rider as arrays", object_of(with(all, "riders", "[[[1,2],0.5],[[3,4],1],[[5,6],2]]")), true},
        {"rider without angle", object_of(with(all, "riders", R"([{"pos":{"x":1,"y":2}}])")), false},
        {"the array form", array_form, true},
        {"the array form one short", short_array, false},
    };
    for (const Case& c : cases) EXPECT_EQ(qel_json::read<Game>(c.text).has_value(), c.reads) << c.what;
}

TEST(SavedMatch, OptionalMembersTakeTheirDefaults) {
    const Members bare = without(members_of(played()), {"round_wins", "recorded", "pickup", "pickup_burst", "burst",
                                                        "next_pickup", "boosted_until"});
    const auto game = qel_json::read<Game>(object_of(bare));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_FALSE(game->recorded);
    EXPECT_FALSE(game->pickup);
    EXPECT_FALSE(game->pickup_burst);
    EXPECT_FALSE(game->burst);
    // A save without it lets the next pickup come at once.
    EXPECT_EQ(game->next_pickup, 0.0);
    EXPECT_EQ(game->boosted_until, (std::array<double, 4>{}));
}

TEST(SavedMatch, ReadsButIsNotValid) {
    struct Case {
        const char* what;
        std::string member;
        std::string value;
    };
    const std::string short_grid = [] {
        std::string cells = "[0";
        for (std::size_t i = 1; i + 1 < CELL_COUNT; ++i) cells += ",0";
        return cells + "]";
    }();
    const Game two = Game::create(2);
    const Members all = members_of(two);
    std::string seat_two = *qel_json::write(std::vector<int>(CELL_COUNT, 0));
    seat_two[1] = '3';
    for (const Case& c :
         {Case{"a grid one cell short", "paint", short_grid}, Case{"a cell of seat 2", "paint", seat_two},
          Case{"a count beside the humans", "count", "3"}}) {
        const auto game = qel_json::read<Game>(object_of(with(all, c.member, c.value)));
        ASSERT_TRUE(game) << c.what;
        EXPECT_FALSE(game->is_valid()) << c.what;
    }
    // Not a number anywhere is written as null, which does not read.
    Game broken = two;
    broken.elapsed = std::nan("");
    EXPECT_FALSE(qel_json::read<Game>(*qel_json::write(broken)));
}

}  // namespace
}  // namespace paintfight
