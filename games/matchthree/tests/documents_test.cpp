#include "matchthree/documents.hpp"

#include <gtest/gtest.h>

#include <string>

#include "matchthree/model.hpp"

namespace matchthree {
namespace {

Save sample() {
    Save save;
    save.game = Game::new_level(1, 17);
    save.game.grid[10] = Candy{2, Special::Wrapped};
    save.game.moves = 20;
    save.game.score = 840;
    save.game.collected = 5;
    save.stars = {{3, 1, 0, 0, 2, 0}};
    return save;
}

TEST(MatchThreeDocuments, WrittenCompactInFieldOrderAndReadBack) {
    Save save = sample();
    auto text = qel_json::write(save);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find_first_of(" \n"), std::string::npos);
    EXPECT_TRUE(text->starts_with(R"({"game":{"level":1,"grid":[null,{"color":)")) << *text;
    EXPECT_NE(text->find(R"({"color":2,"special":"Wrapped"})"), std::string::npos);
    EXPECT_NE(text->find(R"("moves":20,"score":840,"collected":5,"rng":)"), std::string::npos);
    EXPECT_TRUE(text->ends_with(R"(},"stars":[3,1,0,0,2,0]})")) << *text;
    auto back = qel_json::read<Save>(*text);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, save);
    EXPECT_EQ(*qel_json::write(*back), *text) << "written twice to the identical text";

    Settings settings{{true, false, true}, true, Theme::Stones};
    auto written = qel_json::write(settings);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(
        *written,
        R"({"shell":{"sounds":true,"vibrations":false,"instructions_shown":true},"reduced":true,"theme":"stones"})");
    auto settings_back = qel_json::read<Settings>(*written);
    ASSERT_TRUE(settings_back.has_value());
    EXPECT_EQ(*settings_back, settings);
}

TEST(MatchThreeDocuments, SettingsReader) {
    struct Case {
        const char* text;
        bool readable;
        Settings expected = {};
    };
    const Case cases[] = {
        {R"({"shell":{"vibrations":true,"instructions_shown":false}})",
         true,
         {{true, true, false}, false, Theme::Jewels}},
        {R"({"theme":{"stones":null},"shell":{"vibrations":false,"instructions_shown":true},"extra":[1,{}]})",
         true,
         {{true, false, true}, false, Theme::Stones}},
        {R"([{"vibrations":false,"instructions_shown":true},true])", true, {{true, false, true}, true, Theme::Jewels}},
        {" \n\t{\"shell\":{\"vibrations\":true,\"instructions_shown\":true}}\r\n",
         true,
         {{true, true, true}, false, Theme::Jewels}},
        {R"({"shell":{"instructions_shown":false}})", false},
        {R"({"reduced":true})", false},
        {R"({"shell":{"vibrations":true,"instructions_shown":false},"theme":"Stones"})", false},
        {R"({"shell":{"vibrations":true,"instructions_shown":false},"theme":"marble"})", false},
        {R"({"shell":{"vibrations":true,"instructions_shown":false},"reduced":true,"reduced":false})", false},
        {R"({"shell":{"vibrations":true,"instructions_shown":false}} x)", false},
        {R"([{"vibrations":true,"instructions_shown":false},true,"jewels",1])", false},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Settings>(c.text);
        EXPECT_EQ(read.has_value(), c.readable) << c.text;
        if (read && c.readable) {
            EXPECT_EQ(*read, c.expected) << c.text;
        }
    }
}

TEST(MatchThreeDocuments, SaveReader) {
    const std::string good = *qel_json::write(sample());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {"five stars", replaced("[3,1,0,0,2,0]", "[3,1,0,0,2]"), false},
        {"seven stars", replaced("[3,1,0,0,2,0]", "[3,1,0,0,2,0,0]"), false},
        {"a kind in lower case", replaced(R"("Wrapped")", R"("wrapped")"), false},
        {"colour 256", replaced(R"({"color":2,)", R"({"color":256,)"), false},
        {"a negative score", replaced(R"("score":840)", R"("score":-840)"), false},
        {"a score with a decimal point", replaced(R"("score":840)", R"("score":840.0)"), false},
        {"a score with an exponent", replaced(R"("score":840)", R"("score":8.4e2)"), false},
        {"a key twice", replaced(R"("moves":20,)", R"("moves":20,"moves":21,)"), false},
        {"without moves", replaced(R"("moves":20,)", ""), false},
        {"a number for a cell", replaced(R"(null,)", "0,"), false},
        {"an unknown key beside game", replaced(R"({"game":)", R"({"best":[1,2],"game":)"), true},
        {"a kind as an object", replaced(R"("Wrapped")", R"({"Wrapped":null})"), true},
        {"a candy as an array", replaced(R"({"color":2,"special":"Wrapped"})", R"([2,"Wrapped"])"), true},
        {"a level past the table still reads", replaced(R"("level":1,)", R"("level":18446744073709551615,)"), true},
        {"48 cells read (the restore check refuses them)", replaced(R"("grid":[null,)", R"("grid":[)"), true},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Save>(c.text);
        EXPECT_EQ(read.has_value(), c.readable) << c.name;
    }
    auto as_object = qel_json::read<Save>(replaced(R"("Wrapped")", R"({"Wrapped":null})"));
    ASSERT_TRUE(as_object.has_value());
    EXPECT_EQ(*as_object, sample());
    auto short_grid = qel_json::read<Save>(replaced(R"("grid":[null,)", R"("grid":[)"));
    ASSERT_TRUE(short_grid.has_value());
    EXPECT_FALSE(Game::from_save(*short_grid).has_value());
}

}  // namespace
}  // namespace matchthree
