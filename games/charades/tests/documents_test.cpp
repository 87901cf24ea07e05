#include "charades/documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace charades {
namespace {

TEST(CharadesDocuments, WrittenForms) {
    EXPECT_EQ(qel_json::write(Settings{.instructions_shown = true}).value(),
              R"({"sounds":true,"vibrations":true,"instructions_shown":true,"round_secs":60,"tilt":true})");
    Records records;
    records.played = {{{"jobs", 1}, {"animals", 3}}};
    records.best = {{{"animals", 7}, {"jobs", 0}}};
    EXPECT_EQ(qel_json::write(records).value(), R"({"played":{"animals":3,"jobs":1},"best":{"animals":7,"jobs":0}})");
    Rotation rotation;
    rotation.decks["en/animals"] = {.seed = 5, .next = 3};
    rotation.decks["de/food"] = {.seed = 77, .next = 12};
    EXPECT_EQ(qel_json::write(rotation).value(),
              R"({"decks":{"de/food":{"seed":77,"next":12},"en/animals":{"seed":5,"next":3}}})");
    EXPECT_EQ(qel_json::write(Records{}).value(), R"({"played":{},"best":{}})");
    EXPECT_EQ(qel_json::read<Rotation>(qel_json::write(rotation).value()).value(), rotation);
}

TEST(CharadesDocuments, SettingsTakeDefaultsForMissingMembers) {
    Settings read = qel_json::read<Settings>(R"({"round_secs":90,"other":[1,{"x":null}]})").value();
    EXPECT_EQ(
        read,
        (Settings{.sounds = true, .vibrations = true, .instructions_shown = false, .round_secs = 90, .tilt = true}));
    EXPECT_EQ(qel_json::read<Settings>(R"([false,true,true])").value(),
              (Settings{.sounds = false, .instructions_shown = true}));
    EXPECT_EQ(qel_json::read<Settings>("{\"round_secs\":4294967295}").value().round_secs, 4294967295u);
    EXPECT_TRUE(qel_json::read<Rotation>("{\"decks\":{}} \n\t\r\n"));
}

TEST(CharadesDocuments, UnreadableTexts) {
    struct Case {
        const char* name;
        bool (*reads)(const std::string&);
        std::string text;
    };
    auto settings = [](const std::string& text) { return qel_json::read<Settings>(text).has_value(); };
    auto records = [](const std::string& text) { return qel_json::read<Records>(text).has_value(); };
    auto rotation = [](const std::string& text) { return qel_json::read<Rotation>(text).has_value(); };
    const std::vector<Case> cases = {
        {"a member twice", settings, R"({"sounds":true,"sounds":false})"},
        {"a negative length", settings, R"({"round_secs":-1})"},
        {"a fraction", settings, R"({"round_secs":60.0})"},
        {"beyond 32 bits", settings, R"({"round_secs":4294967296})"},
        {"a wrong type", settings, R"({"tilt":1})"},
        {"records without best", records, R"({"played":{}})"},
        {"a negative count", records, R"({"played":{"a":-2},"best":{}})"},
        {"a short array", records, R"([{}])"},
        {"a position without next", rotation, R"({"decks":{"en/animals":{"seed":5}}})"},
        {"a letter after the object", rotation, R"({"decks":{}}x)"},
        {"no decks", rotation, R"({})"},
    };
    for (const Case& each : cases) EXPECT_FALSE(each.reads(each.text)) << each.name;
}

TEST(CharadesRecords, RoundsRaiseTheBestOnlyWhenBeaten) {
    Records records;
    EXPECT_FALSE(records.record_round("animals", 0)) << "0 on a fresh deck is no new best";
    EXPECT_EQ(records.played.at("animals"), 1u);
    EXPECT_EQ(records.best.at("animals"), 0u);
    EXPECT_TRUE(records.record_round("animals", 4));
    EXPECT_FALSE(records.record_round("animals", 4));
    EXPECT_FALSE(records.record_round("animals", 2));
    EXPECT_EQ(records.best_of("animals"), 4u);
    EXPECT_EQ(records.best_of("jobs"), 0u);
    (void)records.record_round("jobs", 1);
    EXPECT_EQ(records.rounds_played(), 5u);
}

TEST(CharadesRecords, ACountAtTheTopOfItsRangeStaysThere) {
    auto records = qel_json::read<Records>(R"({"played":{"animals":4294967295,"jobs":7},"best":{"animals":9}})");
    ASSERT_TRUE(records) << records.error().message;
    EXPECT_TRUE(records->record_round("animals", 4294967295u));
    EXPECT_EQ(records->played.at("animals"), 4294967295u);
    EXPECT_EQ(records->best_of("animals"), 4294967295u);
    EXPECT_FALSE(records->record_round("animals", 0));
    EXPECT_EQ(records->played.at("animals"), 4294967295u);
    EXPECT_EQ(records->rounds_played(), 4294967295ull + 7);
    EXPECT_EQ(qel_json::write(*records).value(),
              R"({"played":{"animals":4294967295,"jobs":7},"best":{"animals":4294967295}})");
}

class CharadesStoredDocuments : public gamekit::test::OwnStore {
protected:
    CharadesStoredDocuments() : OwnStore("charades") {}
};

TEST_F(CharadesStoredDocuments, UnreadableDocumentsAreSetAsideForDefaults) {
    qel_part_preferences::set(gamekit::save_key(kSettingsKey), R"({"sounds":true,"sounds":false})");
    qel_part_preferences::set(gamekit::save_key(kRecordsKey), R"({"played":{}})");
    qel_part_preferences::set(gamekit::save_key(kRotationKey), R"({"decks":{"en/animals":{"seed":5}}})");
    EXPECT_FALSE(load_settings());
    EXPECT_EQ(load_records(), Records{});
    EXPECT_EQ(load_rotation(), Rotation{});
    EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kRecordsKey)));

    Records records;
    (void)records.record_round("animals", 3);
    Rotation rotation;
    rotation.decks["en/animals"] = {.seed = 9, .next = 4};
    store_round_documents(records, rotation);
    EXPECT_EQ(load_records(), records);
    EXPECT_EQ(load_rotation(), rotation);
}

}  // namespace
}  // namespace charades
