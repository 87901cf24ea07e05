#include "qel_json/codec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel_json {
namespace {

enum class Level : std::uint8_t { Easy = 0, Hard = 2 };
enum class Suit : std::uint8_t { Hearts, Spades };

}  // namespace

template <>
struct Enum<Level> {
    static constexpr EnumForm form = EnumForm::Number;
    static constexpr std::array<EnumValue<Level>, 2> values{{{Level::Easy, "easy"}, {Level::Hard, "hard"}}};
};

template <>
struct Enum<Suit> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<Suit>, 2> values{{{Suit::Hearts, "hearts"}, {Suit::Spades, "spades"}}};
};

namespace {

struct Point {
    double x = 0;
    double y = 0;
    int weight = 1;
    static constexpr auto json_record() {
        return record(required("x", &Point::x), required("y", &Point::y), defaulted("weight", &Point::weight))
            .accept_array();
    }
    friend bool operator==(const Point&, const Point&) = default;
};

struct Game {
    std::string name;
    std::uint16_t score = 0;
    Level level = Level::Easy;
    Suit trump = Suit::Hearts;
    std::vector<Point> path;
    std::optional<Point> target;
    std::vector<std::vector<int>> grid;
    bool over = false;
    static constexpr auto json_record() {
        return record(required("name", &Game::name), required("score", &Game::score), required("level", &Game::level),
                      defaulted("trump", &Game::trump), required("path", &Game::path),
                      defaulted("target", &Game::target), defaulted("grid", &Game::grid),
                      defaulted("over", &Game::over));
    }
    friend bool operator==(const Game&, const Game&) = default;
};

TEST(Codec, RecordsRoundTripInDeclarationOrder) {
    Game game{"mine",           2048, Level::Hard, Suit::Spades, {{1.0, 2.5, 1}, {-0.5, 0.0, 3}}, Point{0.1, 0.2, 1},
              {{1, 2}, {3, 4}}, true};
    auto text = write(game);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"name":"mine","score":2048,"level":2,"trump":"spades",)"
                     R"("path":[{"x":1.0,"y":2.5,"weight":1},{"x":-0.5,"y":0.0,"weight":3}],)"
                     R"("target":{"x":0.1,"y":0.2,"weight":1},"grid":[[1,2],[3,4]],"over":true})");
    EXPECT_EQ(read<Game>(*text), game);
}

TEST(Codec, MembersInAnyOrderUnknownOnesSkippedMissingDefaultedOnesKeepTheirDefault) {
    auto game = read<Game>(R"({"path":[],"extra":{"deep":[1,{"k":null}]},"level":0,"score":7,"name":"n","x":1.5})");
    ASSERT_TRUE(game) << game.error().message;
    EXPECT_EQ(*game, (Game{"n", 7, Level::Easy, Suit::Hearts, {}, std::nullopt, {}, false}));

    auto with_null = read<Game>(R"({"name":"n","score":1,"level":0,"path":[],"target":null})");
    ASSERT_TRUE(with_null);
    EXPECT_EQ(with_null->target, std::nullopt);
}

// What a member the record does not know holds is nobody's to read: names repeated inside it, at any
// depth, do not refuse the document.
TEST(Codec, AnUnknownMemberIsSkippedWhateverNamesItRepeats) {
    const char* texts[] = {
        R"({"comment":{"a":1,"a":2},"name":"n","score":1,"level":0,"path":[]})",
        R"({"name":"n","score":1,"level":0,"path":[],"notes":[{"k":1,"k":{"k":2,"k":3}}]})",
        R"({"name":"n","extra":{"x":{"y":[{"z":1,"z":1}]},"x":0},"score":1,"level":0,"path":[]})",
    };
    for (const char* text : texts) {
        auto game = read<Game>(text);
        ASSERT_TRUE(game) << text << ": " << game.error().message;
        EXPECT_EQ(*game, (Game{"n", 1, Level::Easy, Suit::Hearts, {}, std::nullopt, {}, false})) << text;
    }
    // After a skipped member the record's own names are still told apart.
    auto twice = read<Game>(R"({"comment":{"a":1,"a":2},"name":"n","score":1,"level":0,"path":[],"score":2})");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().fault, Fault::RepeatedName);
}

TEST(Codec, UnreadableRecordsSayWhy) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"name":"n","score":1,"path":[]})", "missing member \"level\" at line 1, column 1"},
        {R"([{"name":"n","score":1,"level":0,"path":[{"x":1}]}])",
         "expected an object, found an array at line 1, column 1"},
        {R"({"name":"n","score":1,"level":0,"path":[{"x":1}]})", "missing member \"y\" at line 1, column 41"},
        {R"({"name":"n","score":1,"level":0,"path":[],"score":2})",
         "member \"score\" appears twice at line 1, column 43"},
        // The names of the record's own level may not repeat, even an unknown one's.
        {R"({"name":"n","score":1,"level":0,"path":[],"x":1,"x":2})",
         "member \"x\" appears twice at line 1, column 49"},
        // Inside a member the record reads, repeated names count as ever.
        {R"({"name":"n","score":1,"level":0,"path":[{"x":1,"y":2,"x":3}]})",
         "member \"x\" appears twice at line 1, column 54"},
        // A member the record skips is still read for its grammar.
        {R"({"name":"n","score":1,"level":0,"path":[],"x":[1,})", "unexpected character '}' at line 1, column 50"},
        {R"({"name":"n","score":70000,"level":0,"path":[]})",
         "integer 70000 is out of range (0 to 65535) at line 1, column 21"},
        {R"({"name":"n","score":1,"level":1,"path":[]})", "unknown value 1 at line 1, column 31"},
        {R"({"name":"n","score":1,"level":"hard","path":[]})",
         "expected an integer, found a string at line 1, column 31"},
        {R"({"name":"n","score":1,"level":0,"trump":"clubs","path":[]})",
         "unknown name \"clubs\" at line 1, column 41"},
        // A long name is cut before the character that would not fit in 40 bytes.
        {R"({"name":"n","score":1,"level":0,"trump":")" + std::string(39, 'c') + "\xc3\xa9s\",\"path\":[]}",
         "unknown name \"" + std::string(39, 'c') + "\" at line 1, column 41"},
        {R"({"name":"n","score":1,"level":0,"trump":1,"path":[]})",
         "expected a string, found an integer at line 1, column 41"},
        {R"({"name":"n","score":1,"level":0,"path":[],"over":"yes"})",
         "expected a boolean, found a string at line 1, column 50"},
        {R"({"name":"n","score":1,"level":0,"path":[]} x)",
         "unexpected text after the JSON value at line 1, column 44"},
    };
    for (const Case& c : cases) {
        auto game = read<Game>(c.text);
        ASSERT_FALSE(game) << c.text;
        EXPECT_EQ(game.error().message, c.message) << c.text;
    }
}

TEST(Codec, AFixedArrayTakesExactlyItsLength) {
    using Three = std::array<std::uint8_t, 3>;
    EXPECT_EQ(read<Three>("[1, 2, 255]").value_or(Three{}), (Three{1, 2, 255}));
    EXPECT_EQ(write(Three{0, 7, 9}).value_or(""), "[0,7,9]");
    const std::expected<Three, Error> short_one = read<Three>("[1,2]");
    ASSERT_FALSE(short_one);
    EXPECT_EQ(short_one.error().message, "expected an array of length 3 at line 1, column 1");
    EXPECT_FALSE(read<Three>("[1,2,3,4]"));
    EXPECT_FALSE(read<Three>("[1,2,256]"));
    EXPECT_FALSE(read<Three>("{}"));
    using Floats = std::array<double, 2>;
    EXPECT_EQ(read<Floats>("[5, 0.25]").value_or(Floats{}), (Floats{5.0, 0.25}));
    EXPECT_EQ(write(Floats{3.0, 0.5}).value_or(""), "[3.0,0.5]");
}

TEST(Codec, ARecordThatSaysSoAlsoReadsFromAnArray) {
    EXPECT_EQ(read<Point>("[1,2,5]"), (Point{1, 2, 5}));
    EXPECT_EQ(read<Point>("[1.5,-2]"), (Point{1.5, -2, 1}));
    EXPECT_EQ(read<Point>(R"({"y":2,"x":1})"), (Point{1, 2, 1}));
    EXPECT_EQ(write(Point{1, 2, 1}), R"({"x":1.0,"y":2.0,"weight":1})");

    auto short_array = read<Point>("[1]");
    ASSERT_FALSE(short_array);
    EXPECT_EQ(short_array.error().message, "missing member \"y\" at line 1, column 1");
    auto long_array = read<Point>("[1,2,3,4]");
    ASSERT_FALSE(long_array);
    EXPECT_EQ(long_array.error().message, "more than 3 elements for a record at line 1, column 8");
    // Records that do not say so take only the object form.
    EXPECT_FALSE(read<Game>(R"(["n",1,0,[]])"));
}

TEST(Codec, ANamedEnumValueAlsoReadsFromItsSingleMemberObject) {
    EXPECT_EQ(read<Suit>(R"({"spades":null})"), Suit::Spades);
    EXPECT_EQ(read<Suit>(R"( { "hearts" : null } )"), Suit::Hearts);
    // Written as the plain name whichever form it was read from.
    EXPECT_EQ(write(Suit::Spades), R"("spades")");
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"{}", "expected an object with a single member at line 1, column 1"},
        {R"({"spades":null,"hearts":null})", "expected an object with a single member at line 1, column 1"},
        {R"({"spades":1})", "expected null, found an integer at line 1, column 11"},
        {R"({"clubs":null})", "unknown name \"clubs\" at line 1, column 1"},
    };
    for (const Case& c : cases) {
        auto suit = read<Suit>(c.text);
        ASSERT_FALSE(suit) << c.text;
        EXPECT_EQ(suit.error().message, c.message) << c.text;
    }
    // Numbered enumerations take numbers only.
    EXPECT_FALSE(read<Level>(R"({"hard":null})"));
}

TEST(Codec, EnumValuesOutsideTheTableAreNotWritten) {
    auto text = write(static_cast<Suit>(9));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, "an enumeration value has no name (9)");
    EXPECT_EQ(write(std::vector<Level>{Level::Easy, Level::Hard}), "[0,2]");
}

}  // namespace
}  // namespace qel_json
