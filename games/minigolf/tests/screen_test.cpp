// The Mini Golf page on the kit's board-game screen: what opens first, the stored match it takes or
// refuses, a putt dragged from the ball and the computer's answer, the aim under a card, the result
// card, and the sounds.

#include "minigolf/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "minigolf/documents.hpp"
#include "minigolf/shipped_assets.hpp"
#include "minigolf/texts.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_test/fresh_thread.hpp"

namespace minigolf {
namespace {

using qel_core::NodeId;
using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

// The knock comes from another game's recipes; the page plays it by name all the same.
const std::vector<std::string_view> kKnownSounds = [] {
    std::vector<std::string_view> own(kRecipeSounds.begin(), kRecipeSounds.end());
    own.push_back(kKnockSound);
    return gamekit::test::known_sounds(own);
}();

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class MiniGolfPage : public gamekit::test::ScreenTest {
protected:
    MiniGolfPage() : ScreenTest("minigolf", kKnownSounds) {}

    static void store_match(const Game& game) { gamekit::store(kMatchKey, to_save(game)); }
    static std::optional<Game> stored_match() {
        std::optional<SavedMatch> saved = gamekit::load<SavedMatch>(kMatchKey);
        if (!saved) return std::nullopt;
        return saved->game;
    }
    static void seen() { gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen); }
};

// The page on a 390 × 848 board: 40 pixels a unit, the course centre at (195, 424).
struct Page : gamekit::test::PageDriver {
    explicit Page(std::uint32_t players = 1) : PageDriver([players] { return open_screen(players); }) {
        resize_canvas("minigolf_board", 390, 848);
    }

    static double px(double x) { return 195 + 40 * x; }
    static double py(double y) { return 424 - 40 * y; }

    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    std::string turn() const { return value_of("minigolf_board"); }
    void touches(std::vector<qel_core::event::TouchPoint> points) {
        tree.dispatch(must("minigolf_board"),
                      {qel_core::EventKind::Touches, qel_core::event::Touches{std::move(points)}});
        qel_reactive::flush_now();
    }
    // A finger on the ball at (x, y) in course units, pulled `pull` units straight down, and let go.
    void putt_up(double x, double y, double pull) {
        touches({{1, px(x), py(y), TouchPhase::Began}});
        touches({{1, px(x), py(y - pull), TouchPhase::Moved}});
        touches({{1, px(x), py(y - pull), TouchPhase::Ended}});
    }
    void frames(int count, double seconds = 0.05) {
        for (int i = 0; i < count && tree.wants_frames(); ++i) {
            now += seconds;
            tree.frame(now);
        }
    }
};

TEST_F(MiniGolfPage, TheFirstOpeningShowsTheRulesThenTheMatchStarts) {
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_help_card");
        EXPECT_TRUE(gamekit::test::contains(page.texts("board_help_card"), "Mini Golf"));
        page.press("minigolf_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.turn(), "Player 1's turn");
        EXPECT_EQ(
            qel_localization::without_isolation_marks(*page.tree.at(page.must("minigolf_board")).accessibility.label),
            "Mini Golf");
    });
    on_fresh_thread([] {
        Page page(1);
        EXPECT_EQ(page.card(), "none") << "seen once, the rules stay away";
    });
}

TEST_F(MiniGolfPage, AStoredMatchIsTakenOnlyForItsOwnCountAndWhenSound) {
    struct Case {
        const char* name;
        Game stored;
        std::uint32_t players;
        std::string card;
        bool taken;
    };
    Game rolling = Game::create(1, 9, testing::empty_courses());
    rolling.round = 2;
    rolling.ball = {1, 0.5};
    ASSERT_TRUE((rolling.delay = 0, rolling.shoot(0.4, 2)));
    Game finished = Game::create(2, 9, testing::empty_courses());
    finished.round = 6;
    finished.finished = true;
    finished.scores[1] = 4;
    Game three = Game::create(3, 3, testing::empty_courses());
    Game broken = rolling;
    broken.round = 7;
    const Case cases[] = {
        {"a rolling match", rolling, 1, "board_pause_card", true},
        {"a finished match", finished, 2, "board_result_card", true},
        {"three humans opened for two", three, 2, "none", false},
        {"round 7", broken, 1, "none", false},
    };
    for (const Case& c : cases) {
        seen();
        store_match(c.stored);
        on_fresh_thread([&] {
            Page page(c.players);
            EXPECT_EQ(page.card(), c.card) << c.name;
            if (!c.taken) {
                EXPECT_EQ(stored_match(), c.stored) << c.name << ": kept until the next save";
            }
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        if (c.taken) {
            EXPECT_EQ(*after, c.stored) << c.name << ": stored back as it was";
        } else {
            EXPECT_EQ(after->humans, c.players) << c.name << ": a new match for the count opened";
            EXPECT_EQ(after->round, 0u) << c.name;
        }
    }
}

TEST_F(MiniGolfPage, AnUnreadableMatchGivesANewOneAndKeepsTheSettings) {
    for (const char* text : {"", "null", R"({"humans":1})", "[1,2,3]", "{\"humans\":1,"}) {
        gamekit::store(kSettingsKey,
                       gamekit::GameSettings{.sounds = false, .vibrations = true, .instructions_shown = true});
        qel_part_preferences::set(gamekit::save_key(kMatchKey), text);
        on_fresh_thread([&] {
            Page page(1);
            EXPECT_EQ(page.card(), "none") << text;
            EXPECT_EQ(page.turn(), "Player 1's turn") << text;
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << text << ": the new match replaced it";
        EXPECT_EQ(after->round, 0u) << text;
        EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey)->sounds, false) << text;
    }
}

TEST_F(MiniGolfPage, APuttDraggedFromTheBallThenTheComputersTurn) {
    seen();
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "none");
        page.frames(20);  // the opening delay
        // A second finger while the first aims is ignored, and lifting it ends nothing.
        page.touches({{1, Page::px(0), Page::py(-5), TouchPhase::Began}, {2, 30, 30, TouchPhase::Began}});
        page.touches({{2, 30, 30, TouchPhase::Ended}});
        page.touches({{1, Page::px(0), Page::py(-8), TouchPhase::Moved}});
        page.touches({{1, Page::px(0), Page::py(-8), TouchPhase::Ended}});
        EXPECT_EQ(sounds_played(), Strings{std::string(kKnockSound)}) << "the shot's knock";
        // On the open field of the fallback courses the straight putt drops.
        page.frames(60);
        EXPECT_EQ(page.turn(), "Computer's turn");
        Strings played = sounds_played();
        EXPECT_TRUE(gamekit::test::contains(played, std::string(kHoleSound)));
        EXPECT_TRUE(gamekit::test::contains(played, std::string(kTapSound)));
        // The person cannot aim for the computer, which putts by itself.
        page.putt_up(0, 5, 3);
        page.frames(100);
        EXPECT_EQ(page.turn(), "Player 1's turn");
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->round, 1u);
    EXPECT_EQ(stored->scores[0], 1u);
    EXPECT_EQ(stored->scores[1], 1u);
}

TEST_F(MiniGolfPage, ACardDropsTheAimAndStopsTheFrames) {
    seen();
    on_fresh_thread([] {
        Page page(2);
        page.frames(20);
        page.touches({{1, Page::px(0), Page::py(-5), TouchPhase::Began}});
        page.touches({{1, Page::px(0.5), Page::py(-7), TouchPhase::Moved}});
        page.tap("minigolf_pause");
        ASSERT_EQ(page.card(), "board_pause_card");
        EXPECT_FALSE(page.tree.wants_frames());
        page.press("board_resume");
        page.touches({{1, Page::px(0.5), Page::py(-7), TouchPhase::Ended}});
        EXPECT_TRUE(sounds_played().empty()) << "the aim went with the card: no shot";
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->moving);
    EXPECT_FALSE(stored->drag);
}

TEST_F(MiniGolfPage, TheResultCardNamesTheWinnerOrCallsADraw) {
    struct Case {
        const char* name;
        std::uint64_t humans;
        Scores scores;
        const char* outcome;
        long winners;
    };
    const Case cases[] = {
        {"the computer wins", 1, {{2, 5, 0, 0}}, "Computer wins!", 1},
        {"player 3 of four", 4, {{1, 2, 6, 2}}, "Player 3 wins!", 1},
        {"all at nought", 3, {{0, 0, 0, 0}}, "It's a draw!", 0},
    };
    for (const Case& c : cases) {
        seen();
        Game game = Game::create(c.humans, 5, testing::empty_courses());
        game.finished = true;
        game.round = 6;
        game.scores = c.scores;
        store_match(game);
        on_fresh_thread([&] {
            Page page(static_cast<std::uint32_t>(c.humans));
            ASSERT_EQ(page.card(), "board_result_card") << c.name;
            Strings labels = page.labels("board_result_card");
            Strings texts = page.texts("board_result_card");
            EXPECT_TRUE(gamekit::test::contains(labels, c.outcome) || gamekit::test::contains(texts, c.outcome))
                << c.name;
            EXPECT_EQ(std::count(labels.begin(), labels.end(), "Winner"), c.winners) << c.name;
            EXPECT_EQ(std::count(labels.begin(), labels.end(), "Finished"), static_cast<long>(game.count) - c.winners)
                << c.name;
            page.press("board_new_game");
            EXPECT_EQ(page.card(), "none") << c.name;
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        EXPECT_FALSE(after->finished) << c.name << ": Play Again started a new match";
    }
}

TEST(MiniGolfCues, EachFeedbackItsSoundAndVolume) {
    using gamekit::board_game::BoardCue;
    std::vector<Feedback> feedback{{kShot, 0}, {kBounce, 0.02}, {kBounce, 0.5}, {kBounce, 1.4},
                                   {kSunk, 0}, {kTurnOver, 0},  {9, 0}};
    EXPECT_EQ(cues_of(feedback), (std::vector<BoardCue>{{kKnockSound, 0.6},
                                                        {kKnockSound, 0.1, true},
                                                        {kKnockSound, 0.5, true},
                                                        {kKnockSound, 0.9, true},
                                                        {kHoleSound, 0.7},
                                                        {kTapSound, 0.5}}));
}

TEST(MiniGolfScreen, FramesWhileAnythingCanChange) {
    Game still = testing::on_course({});
    EXPECT_FALSE(wants_frames(still));
    Game waiting = still;
    waiting.delay = 0.1;
    Game computer = still;
    computer.humans = 1;
    computer.turn = 1;
    Game windy = testing::on_course({.wind = {testing::box(0, 0, 1, 1)}});
    Game turning = testing::on_course({.rotating = {{{0, 0}, {1, 0}}}});
    Game over = still;
    over.finished = true;
    for (const Game* game : {&waiting, &computer, &windy, &turning, &over}) EXPECT_TRUE(wants_frames(*game));

    const auto& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    for (std::string_view id : {"minigolf_board", "minigolf_pause", "minigolf_help_done"}) {
        auto entry = std::find_if(index->begin(), index->end(), [&](const auto& e) { return e.id == id; });
        ASSERT_NE(entry, index->end()) << id;
        EXPECT_EQ(entry->package, "minigolf") << id;
        EXPECT_EQ(entry->version, "3.0.3") << id;
    }
}

}  // namespace
}  // namespace minigolf
