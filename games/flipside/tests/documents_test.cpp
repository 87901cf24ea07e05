#include "flipside/documents.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gamekit/documents.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace flipside {
namespace {

TEST(FlipsideGameDocument, TheStartPositionsNumbersAndExactGenerators) {
    SaveState game{Board::start(), kSolo, kMedium, 5};
    const std::string text =
        R"({"board":{"black":34628173824,"white":68853694464,"turn":true},"mode":0,"difficulty":1,"rng":5})";
    EXPECT_EQ(qel_json::write(game).value(), text);
    EXPECT_EQ(qel_json::read<SaveState>(text).value(), game);

    game.rng = 18446744073709551615u;
    game.board.black = 0x8000000000000001u;
    std::string largest = qel_json::write(game).value();
    EXPECT_NE(largest.find("\"rng\":18446744073709551615"), std::string::npos);
    EXPECT_EQ(qel_json::read<SaveState>(largest).value(), game);

    auto arrays = qel_json::read<SaveState>(R"([[34628173824,68853694464,false],1,2,9])");
    ASSERT_TRUE(arrays);
    EXPECT_EQ(*arrays, (SaveState{Board{START_BLACK, START_WHITE, kWhite}, kTwoPlayers, kHard, 9}));
    auto extra = qel_json::read<SaveState>(
        R"({"version":3,"rng":5,"mode":0,"difficulty":1,"board":{"turn":true,"white":68853694464,"black":34628173824,"x":[]}})");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->rng, 5u);
}

TEST(FlipsideGameDocument, UnreadableTexts) {
    const std::string board = R"("board":{"black":34628173824,"white":68853694464,"turn":true})";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"rng 2^64", "{" + board + R"(,"mode":0,"difficulty":1,"rng":18446744073709551616})"},
        {"a negative mode", "{" + board + R"(,"mode":-1,"difficulty":1,"rng":5})"},
        {"a fractional difficulty", "{" + board + R"(,"mode":0,"difficulty":1.0,"rng":5})"},
        {"an exponent", "{" + board + R"(,"mode":0,"difficulty":1,"rng":5e0})"},
        {"a string mask",
         R"({"board":{"black":"34628173824","white":68853694464,"turn":true},"mode":0,"difficulty":1,"rng":5})"},
        {"turn as a number",
         R"({"board":{"black":34628173824,"white":68853694464,"turn":1},"mode":0,"difficulty":1,"rng":5})"},
        {"no rng", "{" + board + R"(,"mode":0,"difficulty":1})"},
        {"no turn", R"({"board":{"black":1,"white":2},"mode":0,"difficulty":1,"rng":5})"},
        {"a repeated member", "{" + board + R"(,"mode":0,"mode":0,"difficulty":1,"rng":5})"},
        {"a second document", "{" + board + R"(,"mode":0,"difficulty":1,"rng":5} {})"},
        {"a short array", R"([[1,2,true],0,1])"},
        {"a long array", R"([[1,2,true],0,1,5,6])"},
        {"a short board array", R"([[1,2],0,1,5])"},
    };
    for (const Case& c : cases) EXPECT_FALSE(qel_json::read<SaveState>(c.text)) << c.name;
}

TEST(FlipsideSettingsDocument, DifficultyIsOptionalAndSoundsDefaultOn) {
    Settings settings{gamekit::GameSettings{true, false, true}, 2};
    const std::string text = R"({"shell":{"sounds":true,"vibrations":false,"instructions_shown":true},"difficulty":2})";
    EXPECT_EQ(qel_json::write(settings).value(), text);
    EXPECT_EQ(qel_json::read<Settings>(text).value(), settings);
    EXPECT_EQ(qel_json::write(Settings{}).value(),
              R"({"shell":{"sounds":true,"vibrations":true,"instructions_shown":false},"difficulty":null})");

    for (const char* absent : {R"({"shell":{"vibrations":false,"instructions_shown":true},"difficulty":null})",
                               R"({"shell":{"vibrations":false,"instructions_shown":true}})"}) {
        auto read = qel_json::read<Settings>(absent);
        ASSERT_TRUE(read) << absent;
        EXPECT_EQ(read->difficulty, std::nullopt);
        EXPECT_TRUE(read->shell.sounds);
    }
    EXPECT_FALSE(qel_json::read<Settings>(R"({"difficulty":1})")) << "no shell";
    EXPECT_FALSE(qel_json::read<Settings>(R"({"shell":{"sounds":true},"difficulty":1})"))
        << "a shell without its flags";
}

TEST(FlipsideOpening, DifficultyModeAndResumeRules) {
    SaveState solo{Board{START_BLACK, START_WHITE, kWhite}, kSolo, kHard, 9};
    SaveState pair{Board::start(), kTwoPlayers, kEasy, 9};
    Settings chosen{{}, kEasy};
    Settings broken{{}, 5};
    struct Case {
        const char* name;
        std::optional<Settings> settings;
        std::optional<SaveState> game;
        std::optional<std::uint64_t> count;
        std::uint64_t difficulty;
        bool restored;
        std::uint64_t mode;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, kMedium, false, kSolo},
        {"the settings' difficulty", chosen, solo, std::nullopt, kEasy, true, kSolo},
        {"a difficulty of 5 falls back on the match's", broken, solo, std::nullopt, kHard, true, kSolo},
        {"a difficulty of 5 without a match", broken, std::nullopt, std::nullopt, kMedium, false, kSolo},
        {"no count resumes in the match's own mode", std::nullopt, pair, std::nullopt, kEasy, true, kTwoPlayers},
        {"count 2 over a solo match", std::nullopt, solo, 2, kHard, false, kTwoPlayers},
        {"count 1 over a two-player match", std::nullopt, pair, 1, kEasy, false, kSolo},
        {"count 1 over a solo match", std::nullopt, solo, 1, kHard, true, kSolo},
        {"count 0 plays solo", std::nullopt, std::nullopt, 0, kMedium, false, kSolo},
    };
    for (const Case& c : cases) {
        Opening opening = flipside::opening(c.settings, c.game, c.count, 40);
        EXPECT_EQ(opening.difficulty, c.difficulty) << c.name;
        EXPECT_EQ(opening.restored, c.restored) << c.name;
        EXPECT_EQ(opening.game.mode, c.mode) << c.name;
        EXPECT_EQ(opening.game.difficulty, c.difficulty) << c.name;
        EXPECT_EQ(opening.count_given, c.count.has_value()) << c.name;
        if (c.restored) {
            EXPECT_EQ(opening.game.board, c.game->board) << c.name;
            EXPECT_EQ(opening.game.rng, c.game->rng) << c.name;
        } else {
            EXPECT_EQ(opening.game.board, Board::start()) << c.name;
            EXPECT_EQ(opening.game.rng, 41u) << c.name;
        }
    }
}

// A preference store of the test's own.
class FlipsideStore : public gamekit::test::OwnStore {
protected:
    FlipsideStore() : OwnStore("flipside") {}
};

std::optional<std::string> stored(std::string_view key) { return qel_part_preferences::get(gamekit::save_key(key)); }

const SaveState kOldGame{Board{START_BLACK, START_WHITE, kWhite}, kSolo, kHard, 8};
const Settings kOldSettings{gamekit::GameSettings{false, true, true}, kEasy};

TEST_F(FlipsideStore, OnlyTheOlderKeysAreTakenOver) {
    qel_test::on_fresh_thread([] {
        gamekit::store(kOldSettingsKey, kOldSettings);
        gamekit::store(kOldSaveKey, kOldGame);
        Opening opening = open_documents(std::nullopt);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey), kOldSettings);
        EXPECT_EQ(gamekit::load<SaveState>(kSaveKey), kOldGame) << "stored as it was, before the check";
        EXPECT_FALSE(stored(kOldSettingsKey));
        EXPECT_FALSE(stored(kOldSaveKey));
        EXPECT_TRUE(opening.settings_stored);
        EXPECT_FALSE(opening.shell.sounds);
        EXPECT_TRUE(opening.restored);
        EXPECT_EQ(opening.difficulty, kEasy);
        EXPECT_EQ(opening.game.board, kOldGame.board);
        EXPECT_EQ(opening.game.rng, 9u) << "made odd";
    });
}

TEST_F(FlipsideStore, AnInconsistentOlderGameIsMovedAndANewGameStarts) {
    qel_test::on_fresh_thread([] {
        gamekit::set_fixed_seed(1234);
        SaveState inconsistent = kOldGame;
        inconsistent.mode = 2;
        gamekit::store(kOldSaveKey, inconsistent);
        Opening opening = open_documents(std::nullopt);
        EXPECT_EQ(gamekit::load<SaveState>(kSaveKey), inconsistent);
        EXPECT_FALSE(stored(kOldSaveKey));
        EXPECT_FALSE(opening.restored);
        EXPECT_FALSE(opening.settings_stored);
        EXPECT_EQ(opening.game, SaveState::create(kSolo, kMedium, 1235));
    });
}

TEST_F(FlipsideStore, WithBothKeysTheOlderDocumentIsNeitherReadNorRemoved) {
    qel_test::on_fresh_thread([] {
        Settings current{gamekit::GameSettings{true, true, true}, kHard};
        SaveState game = SaveState::create(kTwoPlayers, kMedium, 77);
        gamekit::store(kSettingsKey, current);
        gamekit::store(kSaveKey, game);
        gamekit::store(kOldSettingsKey, kOldSettings);
        gamekit::store(kOldSaveKey, kOldGame);
        Opening opening = open_documents(std::nullopt);
        EXPECT_EQ(opening.difficulty, kHard);
        EXPECT_EQ(opening.game.mode, kTwoPlayers);
        EXPECT_TRUE(stored(kOldSettingsKey));
        EXPECT_TRUE(stored(kOldSaveKey));
    });
}

TEST_F(FlipsideStore, AnUnreadableDocumentIsSetAsideAndTheOlderKeyTriedNext) {
    qel_test::on_fresh_thread([] {
        const std::string text =
            R"({"board":{"black":1,"white":2,"turn":true},"mode":0,"difficulty":1,"rng":18446744073709551616})";
        qel_part_preferences::set(gamekit::save_key(kSaveKey), text);
        gamekit::store(kOldSaveKey, kOldGame);
        Opening opening = open_documents(1);
        EXPECT_TRUE(opening.restored);
        EXPECT_EQ(opening.game.board, kOldGame.board);
        EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSaveKey) + ".unreadable"), text);
        EXPECT_EQ(gamekit::load<SaveState>(kSaveKey), kOldGame);
    });
}

}  // namespace
}  // namespace flipside
