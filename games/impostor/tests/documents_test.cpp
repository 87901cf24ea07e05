#include "impostor/documents.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamekit/documents.hpp"
#include "impostor/screen.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace impostor {
namespace {

// A match in the middle of a reveal, with everything the document holds set.
Game sample() {
    Game game = Game::new_game(4, 77);
    game.turn = 2;
    game.names = {"Ana", "", "Q\"uote\\d", "Zoë"};
    game.scores = {1, 0, 2, 4294967295u};
    game.impostors = {3, 0};
    game.word = "Giraffe";
    game.category = "Animals";
    game.round = 5;
    game.caught = true;
    game.seen = true;
    game.seed = 18446744073709551615ull;
    game.previous_word = "Giraffe";
    return game;
}

const std::string kSample =
    R"({"count":4,"selected_players":4,"turn":2,"names":["Ana","","Q\"uote\\d","Zoë"],"scores":[1,0,2,4294967295],)"
    R"("phase":"Reveal","impostors":[3,0],"word":"Giraffe","category":"Animals","round":5,"caught":true,)"
    R"("seen":true,"seed":18446744073709551615,"previous_word":"Giraffe"})";

TEST(ImpostorMatchDocument, WritesItsFourteenFieldsInOrderWithoutTheHold) {
    Game game = sample();
    game.holding = true;
    game.hold_time = 0.2;
    game.reveal_progress = 0.8;
    EXPECT_EQ(qel_json::write(game.snapshot()).value(), kSample);
    auto read = qel_json::read<Game>(kSample);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, sample());
    for (Phase phase : {Phase::Discussion, Phase::Voting, Phase::Result}) {
        Game other = sample();
        other.phase = phase;
        EXPECT_EQ(qel_json::read<Game>(qel_json::write(other).value()).value(), other);
    }
    // Keys in another order, unknown keys skipped, space around the object.
    auto shuffled =
        qel_json::read<Game>("\n {\"extra\":{\"a\":[1]}," + kSample.substr(1, kSample.size() - 2) + "} \t\r\n");
    ASSERT_TRUE(shuffled) << shuffled.error().message;
    EXPECT_EQ(*shuffled, sample());
}

TEST(ImpostorMatchDocument, UnreadableTexts) {
    auto with = [](std::string from, std::string to) {
        std::string text = kSample;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"phase in lower case", with(R"("Reveal")", R"("reveal")")},
        {"phase as an object", with(R"("Reveal")", R"({"Reveal":null})")},
        {"negative turn", with(R"("turn":2)", R"("turn":-1)")},
        {"fractional round", with(R"("round":5)", R"("round":5.0)")},
        {"score too wide", with("4294967295", "4294967296")},
        {"text after the object", kSample + "x"},
        {"a field missing", with(R"("seen":true,)", "")},
        {"a field twice", with(R"("seen":true,)", R"("seen":true,"seen":false,)")},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(qel_json::read<Game>(c.text)) << c.name;
}

TEST(ImpostorSettingsDocument, ReadsStrictlyAndIsRepairedForUse) {
    Settings stored{.roles = 2, .hint = true, .enabled = {5, 3}, .language = 4};
    const std::string text = R"({"roles":2,"hint":true,"enabled":[5,3],"language":4})";
    EXPECT_EQ(qel_json::write(stored).value(), text);
    EXPECT_EQ(qel_json::read<Settings>(text).value(), stored);
    EXPECT_FALSE(qel_json::read<Settings>(R"({"roles":2,"enabled":[5,3],"language":4})")) << "no hint";
    EXPECT_FALSE(qel_json::read<Settings>(R"({"roles":-1,"hint":true,"enabled":[],"language":4})"));

    struct Case {
        const char* name;
        Settings stored;
        Settings used;
    };
    const std::vector<std::uint64_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"roles 0 is one impostor", {0, false, {3}, 0}, {1, false, {3}, 0}},
        {"roles 7 is two", {7, false, {3}, 0}, {2, false, {3}, 0}},
        {"language 9 is the last", {1, true, {3}, 9}, {1, true, {3}, 5}},
        {"an empty list enables the twelve", {1, false, {}, 2}, {1, false, all, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(repaired(c.stored), c.used) << c.name;
}

TEST(ImpostorSettingsDocument, DefaultLanguageFollowsTheLocale) {
    struct Case {
        const char* locale;
        std::uint64_t language;
    };
    for (Case c : {Case{"en", 0}, Case{"es", 1}, Case{"fr", 2}, Case{"de", 3}, Case{"it", 4}, Case{"pt-BR", 5},
                   Case{"ja", 0}, Case{"zh-CN", 0}, Case{"p", 0}, Case{"", 0}}) {
        EXPECT_EQ(default_settings(c.locale).language, c.language) << c.locale;
    }
    EXPECT_EQ(default_settings("en").enabled.size(), 12u);
    EXPECT_EQ(default_settings("en").roles, 1u);
}

TEST(ImpostorMatchDocument, ResumesOnlyAPlayableMatchOfTheSameHomeCount) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        std::uint64_t home;
        bool resumed;
    };
    const Case cases[] = {
        {"as stored", [](Game&) {}, 4, true},
        {"another home count", [](Game&) {}, 3, false},
        {"eleven players", [](Game& g) { g.count = 11; }, 4, false},
        {"two players", [](Game& g) { g.count = 2; }, 4, false},
        {"names short", [](Game& g) { g.names.pop_back(); }, 4, false},
        {"scores long", [](Game& g) { g.scores.push_back(0); }, 4, false},
        {"turn equal to count", [](Game& g) { g.turn = 4; }, 4, false},
        {"impostor equal to count", [](Game& g) { g.impostors = {4}; }, 4, false},
        {"no impostor", [](Game& g) { g.impostors.clear(); }, 4, false},
        {"three impostors",
         [](Game& g) {
             g.impostors = {0, 1, 2};
         },
         4, false},
        {"empty word", [](Game& g) { g.word.clear(); }, 4, false},
        // The bound counts characters, not bytes: 64 four-byte characters are 256 bytes.
        {"a word of 64 characters",
         [](Game& g) {
             g.word.clear();
             for (int i = 0; i < 64; ++i) g.word += "\xF0\x9F\x8D\x90";
         },
         4, true},
        {"a word of 65 characters", [](Game& g) { g.word.assign(65, 'w'); }, 4, false},
        {"a word of ten mebibytes", [](Game& g) { g.word.assign(10 << 20, 'w'); }, 4, false},
        {"a category of 65 characters", [](Game& g) { g.category.assign(65, 'c'); }, 4, false},
        {"a previous word of a mebibyte", [](Game& g) { g.previous_word.assign(1 << 20, 'p'); }, 4, false},
        {"a long name is cut, not refused", [](Game& g) { g.names[1].assign(100000, 'n'); }, 4, true},
        {"the same impostor twice is not checked",
         [](Game& g) {
             g.impostors = {1, 1};
         },
         4, true},
    };
    for (const Case& c : cases) {
        Game game = sample();
        c.change(game);
        EXPECT_EQ(resumable(game, c.home), c.resumed) << c.name;
    }
}

TEST(ImpostorMatchDocument, ResumedNamesAreCutWhereTheNameFieldCutsThem) {
    std::string e_acute_33;
    for (int i = 0; i < 33; ++i) e_acute_33 += "\xC3\xA9";
    struct Case {
        const char* name;
        std::string stored;
        std::string played;
    };
    const Case cases[] = {
        {"a short name", "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"no name", "", ""},
        {"exactly 32", std::string(32, 'a'), std::string(32, 'a')},
        {"100000 characters", std::string(100000, 'a'), std::string(32, 'a')},
        {"a mebibyte", std::string(1 << 20, 'b'), std::string(32, 'b')},
        {"33 two-byte characters, cut whole", e_acute_33, e_acute_33.substr(0, 64)},
    };
    for (const Case& c : cases) {
        Game game = sample();
        game.names[2] = c.stored;
        Game played = admitted(game);
        EXPECT_EQ(played.names[2], c.played) << c.name;
        played.names[2] = game.names[2];
        EXPECT_EQ(played, game) << c.name << ": nothing else changes";
    }
}

// A preference store and a resources directory of the test's own, with a one-category word list.
class ImpostorStore : public gamekit::test::OwnStore {
protected:
    ImpostorStore() : OwnStore("impostor") {}

    void SetUp() override {
        OwnStore::SetUp();
        std::filesystem::create_directories(assets_.path() / "impostor");
        std::ofstream(assets_.path() / "impostor" / "english.json")
            << R"([{"id":1,"title":"Fruit","words":["Apple","Pear"]}])";
        env_.set("QEL_ASSET_ROOT", assets_.path().string());
    }

    qel::testing::TempDir assets_;
};

TEST_F(ImpostorStore, AFirstOpeningShowsTheHelpOverANewRound) {
    qel_test::on_fresh_thread([] {
        Opening opening = open_documents(1, "de");
        EXPECT_EQ(opening.card, Card::Help);
        EXPECT_FALSE(opening.resumed);
        EXPECT_EQ(opening.settings.language, 3u);
        EXPECT_EQ(opening.match.count, 3u);
        // German has no list here: no round, and nothing playable.
        EXPECT_FALSE(opening.match.has_round());

        Opening english = open_documents(1, "en");
        EXPECT_EQ(english.match.round, 1u);
        EXPECT_EQ(english.match.category, "Fruit");
    });
}

TEST_F(ImpostorStore, AStoredMatchResumesPausedAndABrokenOneIsSetAside) {
    qel_test::on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::GameSettings{true, false, true});
        gamekit::store(kSaveKey, sample());
        Opening opening = open_documents(4, "en");
        EXPECT_TRUE(opening.resumed);
        EXPECT_EQ(opening.card, Card::Pause);
        EXPECT_EQ(opening.match, sample());

        // Made for three at home: not resumed, a new match of four, the stored one left in place.
        Game three = sample();
        three.selected_players = 3;
        gamekit::store(kSaveKey, three);
        Opening other = open_documents(4, "en");
        EXPECT_FALSE(other.resumed);
        EXPECT_EQ(other.card, Card::None);
        EXPECT_EQ(other.match.count, 4u);
        EXPECT_EQ(gamekit::load<Game>(kSaveKey), three);

        // Names of a hostile length resume cut to what the field takes, with the scores and the
        // round; a word no list holds gives a new match and leaves the stored one for the next save.
        Game long_names = sample();
        long_names.names[0].assign(1 << 20, 'x');
        long_names.names[3].assign(100000, 'y');
        gamekit::store(kSaveKey, long_names);
        Opening named = open_documents(4, "en");
        EXPECT_TRUE(named.resumed);
        EXPECT_EQ(named.match.names,
                  (std::vector<std::string>{std::string(32, 'x'), "", "Q\"uote\\d", std::string(32, 'y')}));
        EXPECT_EQ(named.match.scores, sample().scores);
        Game long_word = sample();
        long_word.word.assign(10 << 20, 'w');
        gamekit::store(kSaveKey, long_word);
        Opening worded = open_documents(4, "en");
        EXPECT_FALSE(worded.resumed);
        EXPECT_TRUE(worded.match.word == "Apple" || worded.match.word == "Pear") << worded.match.word;
        EXPECT_EQ(worded.card, Card::None);
        EXPECT_EQ(gamekit::load<Game>(kSaveKey), long_word);

        const std::string broken = kSample.substr(0, kSample.size() - 1) + ",}";
        qel_part_preferences::set(gamekit::save_key(kSaveKey), broken);
        qel_part_preferences::set(gamekit::save_key(kSettingsKey), R"({"roles":1,"enabled":[],"language":0})");
        Opening fresh = open_documents(4, "fr");
        EXPECT_FALSE(fresh.resumed);
        EXPECT_EQ(fresh.settings.language, 2u) << "settings without hint fall back to the defaults";
        EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSaveKey) + ".unreadable"), broken);
    });
}

}  // namespace
}  // namespace impostor
