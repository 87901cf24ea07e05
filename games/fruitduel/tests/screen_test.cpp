// The Fruit Duel page on the kit's board-game screen: what opens first, the stored match it takes
// or refuses, taps in the corners and the sounds of a round, the difficulty row, the result card,
// new matches.

#include "fruitduel/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fruitduel/descriptor.hpp"
#include "fruitduel/documents.hpp"
#include "fruitduel/shipped_assets.hpp"
#include "fruitduel/texts.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"

namespace fruitduel {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

const gamekit::GameSettings& kSeen = gamekit::test::kInstructionsSeen;

class FruitDuelPage : public gamekit::test::ScreenTest {
protected:
    FruitDuelPage() : ScreenTest("fruitduel", kKnownSounds) {}

    static void store_match(const Game& game) { gamekit::store(kMatchKey, to_save(game)); }
    // The match as stored, exactly (not admitted for play).
    static std::optional<Game> stored_match() {
        auto saved = gamekit::test::stored_document<SavedMatch>("save." + std::string(kMatchKey));
        return saved ? std::optional<Game>(from_save(*saved)) : std::nullopt;
    }
};

// The page for `players` on a 400 x 700 board.
struct Page : gamekit::test::PageDriver {
    explicit Page(std::uint64_t players = 1) : PageDriver([players] { return open_screen(players); }) {
        resize_canvas("fruitduel_board", 400, 700);
    }

    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    // A press in the middle of `player`'s corner button.
    void tap_corner(std::uint64_t player) {
        Corners layout = corners(400, 700);
        touch_at("fruitduel_board", layout.centres[player].x, layout.centres[player].y);
    }
    // Frames of `seconds` each.
    void advance(int count, double seconds = 1.0 / 60) {
        for (int i = 0; i < count; ++i) {
            now += seconds;
            tree.frame(now);
        }
    }
    bool says(std::string_view card_id, const std::string& text) const {
        Strings all = texts(card_id);
        Strings more = labels(card_id);
        all.insert(all.end(), more.begin(), more.end());
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(FruitDuelPage, TheFirstOpeningShowsTheRulesThenPlaysAgainstTheComputer) {
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_help_card");
        EXPECT_TRUE(page.says("board_help_card", "Fruit Duel"));
        page.press("fruitduel_help_done");
        EXPECT_EQ(page.card(), "none") << "straight to play";
        EXPECT_EQ(page.canvas_texts("fruitduel_board"), (Strings{"Player 1", "0", "Computer", "0"}));
        EXPECT_EQ(
            qel_localization::without_isolation_marks(*page.tree.at(page.must("fruitduel_board")).accessibility.label),
            "Fruit Duel");
        EXPECT_EQ(page.value_of("fruitduel_board"), "Everyone plays");
        EXPECT_TRUE(gamekit::load<gamekit::GameSettings>(kSettingsKey)->instructions_shown);
        EXPECT_FALSE(qel_part_preferences::get("save." + std::string(kMatchKey))) << "nothing stored before closing";
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->humans, 1u);
    EXPECT_EQ(stored->count, 2u);
    EXPECT_EQ(stored->difficulty, 1u);
    // Seen once, the rules stay away.
    on_fresh_thread([] {
        Page page(1);
        EXPECT_EQ(page.card(), "board_pause_card");
    });
}

TEST_F(FruitDuelPage, AStoredMatchIsResumedOnlyForItsOwnHumans) {
    struct Case {
        const char* name;
        Game stored;
        std::uint64_t players;
        std::string card;
        bool taken;
    };
    Game two = Game::new_match(2, 41);
    two.scores = {4, 6, 0, 0};
    Game finished = Game::new_match(1, 42);
    finished.scores = {10, 7, 0, 0};
    finished.finished = true;
    Game three = Game::new_match(3, 43);
    const Case cases[] = {
        {"a running two-human match", two, 2, "board_pause_card", true},
        {"a finished match", finished, 1, "board_result_card", true},
        {"stored for two, opened for one", two, 1, "none", false},
        {"stored for two, opened for three", two, 3, "none", false},
        {"stored for three, opened for three", three, 3, "board_pause_card", true},
    };
    for (const Case& c : cases) {
        gamekit::store(kSettingsKey, kSeen);
        store_match(c.stored);
        on_fresh_thread([&] {
            Page page(c.players);
            EXPECT_EQ(page.card(), c.card) << c.name;
            EXPECT_EQ(stored_match(), c.stored) << c.name << ": the store keeps the old match until a save";
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        if (c.taken) {
            EXPECT_EQ(*after, c.stored) << c.name;
        } else {
            EXPECT_EQ(after->humans, c.players) << c.name << ": the new match replaced it on closing";
            EXPECT_EQ(after->scores, (std::array<std::uint32_t, 4>{})) << c.name;
            EXPECT_EQ(after->difficulty, 1u) << c.name;
        }
    }
}

TEST_F(FruitDuelPage, AnUnreadableMatchIsDiscardedAndANewOneStarts) {
    gamekit::store(kSettingsKey, kSeen);
    qel_part_preferences::set("save." + std::string(kMatchKey), R"({"humans":1,"count":2})");
    on_fresh_thread([] {
        Page page(1);
        EXPECT_EQ(page.card(), "none");
        EXPECT_FALSE(qel_part_preferences::get("save." + std::string(kMatchKey)))
            << "the damaged entry no longer stands for the match";
    });
}

TEST_F(FruitDuelPage, TapsSwingTheSwordsAndTheRoundSounds) {
    gamekit::store(kSettingsKey, kSeen);
    Game game = Game::new_match(2, 77);
    game.item = static_cast<std::uint64_t>(ItemKind::Orange);
    game.item_duration = 3;
    store_match(game);
    on_fresh_thread([] {
        Page page(2);
        page.tap_corner(1);
        EXPECT_TRUE(sounds_played().empty()) << "a press under the pause card does nothing";
        page.press("board_resume");
        page.tap_corner(1);
        page.tap_corner(0);
        EXPECT_EQ(sounds_played(), (Strings{"sounds/fruitduel/swoosh.wav", "sounds/fruitduel/swoosh.wav"}));
        page.advance(15);
        EXPECT_EQ(sounds_played(),
                  (Strings{"sounds/fruitduel/swoosh.wav", "sounds/fruitduel/swoosh.wav", "sounds/fruitduel/cut.wav"}));
        EXPECT_EQ(page.canvas_texts("fruitduel_board"), (Strings{"Player 1", "0", "Player 2", "1"}))
            << "player 2 tapped first";
        page.tap("fruitduel_pause");
        EXPECT_EQ(page.card(), "board_pause_card");
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scores[1], 1u);
    EXPECT_EQ(stored->scores[0], 0u);
}

TEST_F(FruitDuelPage, TheDifficultyRowShowsForOneHumanAndCarriesIntoTheNextMatch) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(1);
        page.tap("fruitduel_pause");
        page.press("board_settings");
        EXPECT_TRUE(page.says("board_settings_card", "Computer difficulty"));
        page.close();
    });
    on_fresh_thread([] {
        Page page(2);
        page.tap("fruitduel_pause");
        page.press("board_settings");
        EXPECT_FALSE(page.says("board_settings_card", "Computer difficulty"));
    });

    Game hard = Game::new_match(1, 5);
    hard.difficulty = 2;
    hard.scores = {3, 10, 0, 0};
    hard.finished = true;
    store_match(hard);
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_result_card");
        EXPECT_TRUE(page.says("board_result_card", "Computer wins!"));
        page.press("board_new_game");
        EXPECT_EQ(page.card(), "none");
        page.close();
    });
    std::optional<Game> again = stored_match();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->difficulty, 2u);
    EXPECT_FALSE(again->finished);
    EXPECT_EQ(again->scores, (std::array<std::uint32_t, 4>{}));
}

TEST_F(FruitDuelPage, TheResultCardFollowsTheLastPointAfterOneAndAHalfSeconds) {
    gamekit::store(kSettingsKey, kSeen);
    Game game = Game::new_match(3, 9);
    game.item = static_cast<std::uint64_t>(ItemKind::Watermelon);
    game.item_duration = 3;
    game.scores = {2, 9, 9, 0};
    store_match(game);
    on_fresh_thread([] {
        Page page(3);
        page.press("board_resume");
        // The first frame only starts the frame clock.
        page.advance(1);
        page.tap_corner(2);
        // The point comes in the 13th frame (49 steps of 1/240 s), which starts the 1.5 s.
        page.advance(15);
        EXPECT_EQ(page.card(), "none");
        page.advance(85);
        EXPECT_EQ(page.card(), "none") << "1.47 s after the point";
        page.advance(4);
        ASSERT_EQ(page.card(), "board_result_card");
        EXPECT_TRUE(page.says("board_result_card", "Player 3 wins!"));
        Strings labels = page.labels("board_result_card");
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Winner"), 1);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Finished"), 2);
    });
}

TEST(FruitDuelTexts, EveryLocaleHasEveryTextAndTheyResolve) {
    constexpr std::array<std::string_view, 13> kLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                           "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kLocales), std::vector<std::string>{});
    on_fresh_thread([] {
        qel_localization::set_locale("pt-BR");
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(title())), "Duelo de frutas");
        qel_localization::set_locale("en");
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(rules_text())).substr(0, 44),
                  "Tap your colored button when a fruit appears");
        Game draw = Game::new_match(4, 1);
        draw.scores = {5, 7, 7, 1};
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(outcome_text(draw))),
                  "It's a draw!");
        EXPECT_EQ(winners(draw), (std::vector<std::size_t>{1, 2}));
    });
}

TEST(FruitDuelCues, EachEventPlaysItsSoundAtItsVolume) {
    std::vector<BoardEvent> events{{kSwingEvent, 0}, {kCutEvent, 0}, {kClangEvent, 0}, {5, 0}};
    EXPECT_EQ(cues_of(events),
              (std::vector<gamekit::board_game::BoardCue>{{kSwooshSound, 0.6}, {kCutSound, 0.7}, {kClangSound, 0.75}}));
    Game game = Game::new_match(1, 3);
    set_difficulty(game, 0, 2);
    EXPECT_EQ(game.difficulty, 2u);
    set_difficulty(game, 0, 3);
    set_difficulty(game, 1, 0);
    EXPECT_EQ(game.difficulty, 2u);
}

}  // namespace
}  // namespace fruitduel
