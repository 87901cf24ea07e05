#include <gtest/gtest.h>

#include <string>

#include "solitaire/records.hpp"

namespace solitaire {
namespace {

TEST(Stats, CountsWinsPerModeAndOneSharedStreak) {
    Stats stats;
    EXPECT_TRUE(stats.count_win(DrawMode::One, 2866, 312.25));
    EXPECT_EQ(
        *qel_json::write(stats),
        R"({"played":[1,0],"won":[1,0],"best_time":[312.25,null],"best_score":[2866,0],"streak":1,"best_streak":1})");

    EXPECT_FALSE(stats.count_win(DrawMode::One, 100, 312.25)) << "an equal time is no new best";
    EXPECT_EQ(stats.best_time[DrawMode::One], 312.25);
    EXPECT_EQ(stats.best_score[DrawMode::One], 2866);
    EXPECT_TRUE(stats.count_win(DrawMode::One, 3000, 200.0));
    EXPECT_EQ(stats.best_time[DrawMode::One], 200.0);
    EXPECT_EQ(stats.best_score[DrawMode::One], 3000);

    EXPECT_TRUE(stats.count_win(DrawMode::Three, 50, 900.0)) << "the first win of a mode is its best time";
    EXPECT_EQ(stats.played[DrawMode::One], 3u);
    EXPECT_EQ(stats.won[DrawMode::One], 3u);
    EXPECT_EQ(stats.best_time[DrawMode::One], 200.0) << "Turn Three leaves Turn One alone";
    EXPECT_EQ(stats.played[DrawMode::Three], 1u);
    EXPECT_EQ(stats.streak, 4u) << "one streak for both modes";
    EXPECT_EQ(stats.best_streak, 4u);

    stats.count_abandoned(DrawMode::Three);
    EXPECT_EQ(stats.played[DrawMode::Three], 2u);
    EXPECT_EQ(stats.won[DrawMode::Three], 1u);
    EXPECT_EQ(stats.streak, 0u);
    EXPECT_EQ(stats.best_streak, 4u);

    stats.reset();
    EXPECT_EQ(stats, Stats{});
    EXPECT_EQ(*qel_json::write(stats),
              R"({"played":[0,0],"won":[0,0],"best_time":[null,null],"best_score":[0,0],"streak":0,"best_streak":0})");
}

TEST(Stats, DocumentsWithTheirDefaultsAndRefusals) {
    const std::string stats_rest = R"("won":[1,0],"best_time":[10.5,null],"best_score":[70,0],"streak":1)";
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const Case stats_cases[] = {
        {"complete", R"({"played":[1,0],)" + stats_rest + R"(,"best_streak":1})", true},
        {"an unknown member", R"({"played":[1,0],)" + stats_rest + R"(,"best_streak":1,"x":[]})", true},
        {"best_streak missing", R"({"played":[1,0],)" + stats_rest + "}", false},
        {"played of three", R"({"played":[1,0,0],)" + stats_rest + R"(,"best_streak":1})", false},
        {"played of one", R"({"played":[1],)" + stats_rest + R"(,"best_streak":1})", false},
        {"a negative count", R"({"played":[-1,0],)" + stats_rest + R"(,"best_streak":1})", false},
        {"a count beyond 32 bits", R"({"played":[4294967296,0],)" + stats_rest + R"(,"best_streak":1})", false},
    };
    for (const Case& c : stats_cases) EXPECT_EQ(qel_json::read<Stats>(c.text).has_value(), c.readable) << c.name;

    Settings defaults;
    EXPECT_TRUE(defaults.sounds);
    EXPECT_TRUE(defaults.winnable);
    EXPECT_FALSE(defaults.instructions_shown);
    struct SettingsCase {
        const char* name;
        std::string text;
        std::optional<Settings> read;
    };
    const SettingsCase settings_cases[] = {
        {"complete", R"({"sounds":false,"vibrations":false,"instructions_shown":true,"winnable":false})",
         Settings{false, false, true, false}},
        {"without sounds and winnable: both on", R"({"vibrations":false,"instructions_shown":true})",
         Settings{true, false, true, true}},
        {"without vibrations", R"({"sounds":true,"instructions_shown":true,"winnable":true})", std::nullopt},
        {"without instructions_shown", R"({"sounds":true,"vibrations":true,"winnable":true})", std::nullopt},
        {"a string for a switch", R"({"vibrations":"yes","instructions_shown":true})", std::nullopt},
    };
    for (const SettingsCase& c : settings_cases) {
        auto read = qel_json::read<Settings>(c.text);
        EXPECT_EQ(read ? std::optional(*read) : std::nullopt, c.read) << c.name;
    }
    EXPECT_EQ(*qel_json::write(Settings{true, false, true, true}),
              R"({"sounds":true,"vibrations":false,"instructions_shown":true,"winnable":true})");
}

}  // namespace
}  // namespace solitaire
