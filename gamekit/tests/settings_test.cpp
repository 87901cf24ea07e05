#include "gamekit/settings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace gamekit {
namespace {

using std::chrono::system_clock;

TEST(Seed, AFixedSeedIsOddAndRepeats) {
    qel_test::on_fresh_thread([] {
        set_fixed_seed(42);
        EXPECT_EQ(seed(), 43u);
        EXPECT_EQ(seed(), 43u);
        set_fixed_seed(7);
        EXPECT_EQ(seed(), 7u);
    });
    // The fixed seed belongs to the thread that set it.
    qel_test::on_fresh_thread([] {
        for (int i = 0; i < 100; ++i) EXPECT_EQ(seed() & 1u, 1u);
    });
}

TEST(Seed, TheClockSeedIsTheNanosecondsSinceTheEpochMadeOdd) {
    system_clock::time_point epoch{};
    EXPECT_EQ(clock_seed(epoch), 1u);
    EXPECT_EQ(clock_seed(epoch + std::chrono::seconds(1) + std::chrono::nanoseconds(2)), 1'000'000'003u);
    EXPECT_EQ(clock_seed(epoch + std::chrono::seconds(1'700'000'000) + std::chrono::nanoseconds(5)),
              1'700'000'000'000'000'005u);
    // Before 1970 the clock gives no usable count: a fixed odd constant stands in.
    EXPECT_EQ(clock_seed(epoch - std::chrono::nanoseconds(1)), 0x9e3779b97f4a7c15u);
    EXPECT_EQ(clock_seed(epoch - std::chrono::hours(24 * 365 * 30)), 0x9e3779b97f4a7c15u);
}

using Feedback = test::OwnStore;

TEST_F(Feedback, DefaultsFollowTheAppWideSwitches) {
    struct Case {
        std::optional<std::string> sounds;
        std::optional<std::string> vibrations;
        GameSettings expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {true, true, false}},
        {std::nullopt, "false", {true, false, false}},
        {std::nullopt, "0", {true, false, false}},
        {std::nullopt, "no", {true, true, false}},
        {"0", "1", {false, true, false}},
        {"false", "true", {false, true, false}},
    };
    for (const Case& c : cases) {
        qel_part_preferences::remove("games.sounds");
        qel_part_preferences::remove("games.vibrations");
        if (c.sounds) qel_part_preferences::set("games.sounds", *c.sounds);
        if (c.vibrations) qel_part_preferences::set("games.vibrations", *c.vibrations);
        // The switches are cached per thread: each case starts on a thread of its own.
        qel_test::on_fresh_thread([&] { EXPECT_EQ(default_feedback(), c.expected); });
    }
}

TEST_F(Feedback, ReadingTheDefaultsSubscribesNothing) {
    qel_test::on_fresh_thread([] {
        static constexpr qel_part_preferences::TypedPreference<bool> kVibrations{"games.vibrations",
                                                                                 [] { return true; }, std::nullopt};
        int runs = 0;
        GameSettings seen;
        qel_reactive::Effect effect([&] {
            ++runs;
            seen = default_feedback();
        });
        kVibrations.set(false);
        qel_reactive::flush();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(seen.vibrations);
        EXPECT_FALSE(default_feedback().vibrations);
    });
}

TEST(GameSettingsJson, WrittenCompactlyAndReadWithOnlySoundsOptional) {
    EXPECT_EQ(qel_json::write(GameSettings{true, false, true}),
              R"({"sounds":true,"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(qel_json::read<GameSettings>(R"({"vibrations":false,"instructions_shown":true})"),
              (GameSettings{true, false, true}));
    auto missing = qel_json::read<GameSettings>(R"({"sounds":true,"vibrations":false})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "missing member \"instructions_shown\" at line 1, column 1");
    EXPECT_FALSE(qel_json::read<GameSettings>(R"({"sounds":true,"instructions_shown":false})"));
    EXPECT_FALSE(qel_json::read<GameSettings>(R"({"sounds":null,"vibrations":true,"instructions_shown":false})"));
}

// The array form holds the three switches in order; any other array is unreadable.
TEST(GameSettingsJson, AlsoReadFromTheArrayOfTheSwitchesInOrder) {
    struct Case {
        const char* text;
        std::optional<GameSettings> read;
    };
    const Case cases[] = {
        {"[true,false,true]", GameSettings{true, false, true}},
        {"[false, true, false]", GameSettings{false, true, false}},
        {"[true,false]", std::nullopt},
        {"[true,false,true,true]", std::nullopt},
        {"[1,0,1]", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<GameSettings>(c.text);
        EXPECT_EQ(read ? std::optional(*read) : std::nullopt, c.read) << c.text;
    }
}

TEST(Vec2Math, LengthDistanceAndNormalized) {
    EXPECT_EQ((Vec2{3, 4}).length(), 5.0);
    EXPECT_EQ(Vec2::distance({1, 1}, {4, 5}), 5.0);

    Vec2 unit = Vec2{3, 4}.normalized();
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
    EXPECT_DOUBLE_EQ(unit.y, 0.8);
    EXPECT_EQ((Vec2{0, -2}).normalized(), (Vec2{0, -1}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Vec2 tiny : {Vec2{1e-10, 0}, Vec2{0, 0}, Vec2{nan, 1}, Vec2{1e-9, 0}}) {
        EXPECT_EQ(tiny.normalized(), (Vec2{0, 0})) << tiny.x << ", " << tiny.y;
    }
}

TEST(Vec2Json, BothMembersRequired) {
    EXPECT_EQ(qel_json::write(Vec2{1.5, -2}), R"({"x":1.5,"y":-2.0})");
    EXPECT_EQ(qel_json::read<Vec2>(R"({"y":2,"x":0.25})"), (Vec2{0.25, 2}));
    auto missing = qel_json::read<Vec2>(R"({"x":1})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "missing member \"y\" at line 1, column 1");
    EXPECT_FALSE(qel_json::read<Vec2>(R"({"x":1,"y":"2"})"));
    // The array form holds both values, x first.
    EXPECT_EQ(qel_json::read<Vec2>("[3, -0.5]"), (Vec2{3, -0.5}));
    EXPECT_FALSE(qel_json::read<Vec2>("[3]"));
    EXPECT_FALSE(qel_json::read<Vec2>("[3, 4, 5]"));
}

}  // namespace
}  // namespace gamekit
