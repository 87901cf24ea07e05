// The Dots and Boxes page on the kit's board-game screen: what opens first, the stored match it
// takes or refuses, a line tapped and the computer's answer, the result card, new matches, sounds.

#include "dotsboxes/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dotsboxes/descriptor.hpp"
#include "dotsboxes/draw.hpp"
#include "dotsboxes/save.hpp"
#include "dotsboxes/shipped_assets.hpp"
#include "fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_test/fresh_thread.hpp"

namespace dotsboxes {
namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

// Every sound the page may play, its own and the kit's; the one at index i is (output rate + i)
// frames long.
const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

const gamekit::GameSettings kSeen{.sounds = true, .vibrations = true, .instructions_shown = true};

class DotsBoxesPage : public gamekit::test::ScreenTest {
protected:
    DotsBoxesPage() : ScreenTest("dotsboxes", kKnownSounds) {}

    static void store_match(const Game& game) { gamekit::store(kMatchKey, to_save(game)); }
    static std::optional<Game> stored_match() {
        std::optional<SavedMatch> saved = gamekit::load<SavedMatch>(kMatchKey);
        if (!saved) return std::nullopt;
        return from_save(*saved);
    }
};

// The page for `players` on a 400 × 600 board: side 360, cells of 72 from (20, 120).
struct Page : gamekit::test::PageDriver {
    explicit Page(std::uint32_t players = 1) : PageDriver([players] { return open_screen(players); }) {
        resize_canvas("dotsboxes_board", 400, 600);
    }

    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    std::string turn() const { return value_of("dotsboxes_board"); }
    // A finger down and up at (x, y) on the board.
    void tap_board(double x, double y) { touch_at("dotsboxes_board", x, y); }
    // The midpoint of a line.
    void tap_edge(std::uint32_t edge) {
        EdgeEnds ends = edge_ends(edge);
        tap_board(20 + 72 * (ends.x1 + ends.x2) / 2.0, 120 + 72 * (ends.y1 + ends.y2) / 2.0);
    }
    bool has_label(std::string_view id, const std::string& text) const {
        Strings all = labels(id);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(DotsBoxesPage, TheFirstOpeningShowsTheRulesThenTheMatchStarts) {
    on_fresh_thread([] {
        Page page(2);
        ASSERT_EQ(page.card(), "board_help_card");
        Strings texts = page.texts("board_help_card");
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Dots and Boxes"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "Tap an empty line between two dots. Complete a box to claim it and play again. Own the "
                            "most boxes to win."),
                  texts.end());
        page.press("dotsboxes_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.turn(), "Player 1's turn");
        EXPECT_EQ(
            qel_localization::without_isolation_marks(*page.tree.at(page.must("dotsboxes_board")).accessibility.label),
            "Dots and Boxes");
    });
    // Seen once, the rules stay away.
    on_fresh_thread([] {
        Page page(2);
        EXPECT_EQ(page.card(), "none");
    });
}

TEST_F(DotsBoxesPage, AStoredMatchIsTakenOnlyForItsOwnCountOfHumans) {
    struct Case {
        const char* name;
        Game stored;
        std::uint32_t players;
        std::string card;
        bool taken;
    };
    Game running = Game::create(1, 9);
    testing::draw_lines(running, {0, 5, 30});
    running.delay = 0;
    Game finished = testing::board_with_free(1, {});
    Game four = Game::create(4, 3);
    testing::draw_lines(four, {12, 40});
    const Case cases[] = {
        {"a running match", running, 1, "board_pause_card", true},
        {"a finished match", finished, 1, "board_result_card", true},
        {"four humans", four, 4, "board_pause_card", true},
        {"stored for one, opened for two", running, 2, "none", false},
        {"stored for four, opened for three", four, 3, "none", false},
    };
    for (const Case& c : cases) {
        gamekit::store(kSettingsKey, kSeen);
        store_match(c.stored);
        on_fresh_thread([&] {
            Page page(c.players);
            EXPECT_EQ(page.card(), c.card) << c.name;
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        if (c.taken) {
            EXPECT_EQ(*after, c.stored) << c.name << ": stored back as it was";
        } else {
            EXPECT_EQ(after->humans, c.players) << c.name << ": a new match for the count opened";
            EXPECT_EQ(std::count(after->edges.begin(), after->edges.end(), kFree), 60) << c.name;
        }
    }
}

TEST_F(DotsBoxesPage, ATappedLineIsDrawnAndTheComputerAnswers) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "none");
        // The first 0.6 seconds lock the board.
        page.tap_edge(0);
        EXPECT_EQ(page.turn(), "Player 1's turn");
        EXPECT_TRUE(sounds_played().empty());
        page.run_frames();

        page.tap_edge(0);
        EXPECT_EQ(page.turn(), "Computer's turn");
        EXPECT_EQ(sounds_played(), Strings{"sounds/dotsboxes/line.wav"});
        page.run_frames();
        EXPECT_EQ(page.turn(), "Player 1's turn");
        EXPECT_EQ(sounds_played(), (Strings{"sounds/dotsboxes/line.wav", "sounds/dotsboxes/line.wav"}));

        // A second finger while the first is down is not followed.
        using qel_core::event::TouchPhase;
        page.tree.dispatch(page.must("dotsboxes_board"),
                           {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, 300, 300, TouchPhase::Began},
                                                                                    {2, 56, 480, TouchPhase::Began}}}});
        page.tree.dispatch(page.must("dotsboxes_board"),
                           {qel_core::EventKind::Touches, qel_core::event::Touches{{{2, 56, 480, TouchPhase::Ended}}}});
        qel_reactive::flush_now();
        EXPECT_EQ(page.turn(), "Player 1's turn");
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->edges[0], 0);
    EXPECT_EQ(std::count_if(stored->edges.begin(), stored->edges.end(), [](std::int8_t e) { return e == 1; }), 1);
    EXPECT_EQ(std::count(stored->edges.begin(), stored->edges.end(), 0), 1) << "the second finger drew nothing";
}

TEST_F(DotsBoxesPage, ABoxClosedPlaysTheBoxSoundKeepsTheTurnAndIsHeardOnTheCard) {
    gamekit::store(kSettingsKey, kSeen);
    Game two = Game::create(2, 4);
    testing::draw_lines(two, {0, 5, 30});
    two.delay = 0;
    store_match(two);
    on_fresh_thread([] {
        Page page(2);
        page.press("board_resume");
        // The corner cards, drawn on the board, are heard as the players and their boxes.
        auto cards = [] {
            Strings heard;
            for (const std::string& name : gamekit::multiplayer::heard_names()) {
                if (name.starts_with("Player ") && !name.ends_with("turn")) heard.push_back(name);
            }
            return heard;
        };
        EXPECT_EQ(cards(), (Strings{"Player 1 0", "Player 2 0"}));
        EXPECT_EQ(page.turn(), "Player 2's turn");
        page.tap_edge(31);
        EXPECT_EQ(sounds_played(), Strings{"sounds/dotsboxes/box.wav"});
        EXPECT_EQ(page.turn(), "Player 2's turn");
        EXPECT_EQ(cards(), (Strings{"Player 1 0", "Player 2 1"}));
    });
}

TEST_F(DotsBoxesPage, TheResultCardNamesTheWinnerInTheirColourOrCallsADraw) {
    struct Case {
        const char* name;
        std::uint32_t humans;
        std::array<std::uint32_t, 4> scores;
        const char* outcome;
        std::optional<gamekit::Rgba> pill;
        std::vector<std::size_t> badged_winner;
    };
    const Case cases[] = {
        {"the computer wins", 1, {12, 13, 0, 0}, "Computer wins!", gamekit::PLAYER_COLORS[1], {1}},
        {"player 3 of four wins", 4, {5, 6, 8, 6}, "Player 3 wins!", gamekit::PLAYER_COLORS[2], {2}},
        {"nine to eight to eight", 3, {9, 8, 8, 0}, "Player 1 wins!", gamekit::PLAYER_COLORS[0], {0}},
        {"a shared top", 4, {7, 7, 7, 4}, "It's a draw!", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        gamekit::store(kSettingsKey, kSeen);
        Game game = testing::board_with_free(c.humans, {});
        // Owners to match the scores: the boxes handed out in player order.
        std::uint32_t box = 0;
        for (std::uint32_t player = 0; player < 4; ++player) {
            for (std::uint32_t n = 0; n < c.scores[player]; ++n) game.boxes[box++] = static_cast<std::int8_t>(player);
        }
        game.scores = c.scores;
        ASSERT_TRUE(is_valid(to_save(game))) << c.name;
        store_match(game);
        on_fresh_thread([&] {
            Page page(c.humans);
            ASSERT_EQ(page.card(), "board_result_card") << c.name;
            Strings texts = page.texts("board_result_card");
            Strings labels = page.labels("board_result_card");
            bool says = std::find(texts.begin(), texts.end(), c.outcome) != texts.end() ||
                        std::find(labels.begin(), labels.end(), c.outcome) != labels.end();
            EXPECT_TRUE(says) << c.name;
            std::optional<gamekit::Rgba> pill;
            for (NodeId node : page.all_nodes(page.must("board_result_card"))) {
                const auto* props = page.tree.props_as<qel_pieces::decorators::ContainerProps>(node);
                for (gamekit::Rgba colour : gamekit::PLAYER_COLORS) {
                    if (props && props->background == std::optional(qel_pieces::decorators::Paint(colour))) {
                        pill = colour;
                        break;
                    }
                }
                if (pill) break;
            }
            EXPECT_EQ(pill, c.pill) << c.name;
            std::uint32_t count = game.count;
            EXPECT_EQ(std::count(labels.begin(), labels.end(), "Winner"), static_cast<long>(c.badged_winner.size()))
                << c.name;
            EXPECT_EQ(std::count(labels.begin(), labels.end(), "Finished"),
                      static_cast<long>(count - c.badged_winner.size()))
                << c.name;
            if (c.humans == 1) {
                EXPECT_TRUE(page.has_label("board_result_card", "Computer")) << c.name;
            }

            // Play Again: a fresh match for the same count, no card.
            page.press("board_new_game");
            EXPECT_EQ(page.card(), "none") << c.name;
            EXPECT_EQ(page.turn(), "Player 1's turn") << c.name;
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(after->humans, c.humans) << c.name;
        EXPECT_FALSE(after->finished) << c.name;
    }
}

TEST_F(DotsBoxesPage, TheLastBoxShowsTheResultCardAfterOneAndAHalfSeconds) {
    gamekit::store(kSettingsKey, kSeen);
    Game nearly = testing::board_with_free(2, {59});
    nearly.delay = 0;
    nearly.turn = 0;
    store_match(nearly);
    on_fresh_thread([] {
        Page page(2);
        page.press("board_resume");
        page.tap_edge(59);
        EXPECT_EQ(sounds_played(), Strings{"sounds/dotsboxes/box.wav"});
        for (int i = 0; i < 29; ++i) {
            page.now += 0.05;
            page.tree.frame(page.now);
        }
        EXPECT_EQ(page.card(), "none") << "1.45 seconds";
        for (int i = 0; i < 3; ++i) {
            page.now += 0.05;
            page.tree.frame(page.now);
        }
        EXPECT_EQ(page.card(), "board_result_card");
    });
}

TEST_F(DotsBoxesPage, NewGameFromThePauseCardAndTheSoundSwitch) {
    gamekit::store(kSettingsKey,
                   gamekit::GameSettings{.sounds = false, .vibrations = true, .instructions_shown = true});
    Game running = Game::create(2, 9);
    testing::draw_lines(running, {0, 5, 30, 44});
    running.delay = 0;
    store_match(running);
    on_fresh_thread([] {
        Page page(2);
        ASSERT_EQ(page.card(), "board_pause_card");
        page.press("board_new_game");
        EXPECT_EQ(page.card(), "none");
        page.run_frames();
        page.tap_edge(7);
        EXPECT_EQ(page.turn(), "Player 2's turn");
        EXPECT_TRUE(sounds_played().empty()) << "the sounds are off";
        page.close();
    });
    std::optional<Game> after = stored_match();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->edges[0], kFree);
    EXPECT_EQ(after->edges[7], 0);
}

TEST(DotsBoxesDescriptor, TellsTheShellItsFacts) {
    const gamekit::GameDescriptor& game = descriptor();
    EXPECT_EQ(game.id, "dotsboxes");
    EXPECT_EQ(game.accent, (gamekit::Rgba{1.0, 95 / 255.0, 87 / 255.0, 1.0}));
    EXPECT_EQ(game.players.max_players, 4);
    EXPECT_EQ(game.players.count, gamekit::CountArgument::Count);
    EXPECT_FALSE(game.players.party);
    EXPECT_FALSE(game.reset_records);
    EXPECT_EQ(Strings(game.sounds.begin(), game.sounds.end()),
              (Strings{"sounds/dotsboxes/line.wav", "sounds/dotsboxes/box.wav"}));

    const auto& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    for (std::string_view id : {"dotsboxes_board", "dotsboxes_pause", "dotsboxes_help_done"}) {
        auto entry = std::find_if(index->begin(), index->end(), [&](const auto& e) { return e.id == id; });
        ASSERT_NE(entry, index->end()) << id;
        EXPECT_EQ(entry->package, "dotsboxes") << id;
        EXPECT_EQ(entry->version, "3.0.3") << id;
        EXPECT_FALSE(entry->keyed) << id;
    }
}

TEST(DotsBoxesCues, ALineAndABoxPlayTheirOwnSoundsAtTheirVolumes) {
    std::vector<Cue> cues{{kLineCue, 0}, {kBoxCue, 0}, {9, 0}};
    EXPECT_EQ(cues_of(cues), (std::vector<gamekit::board_game::BoardCue>{{kLineSound, 0.6}, {kBoxSound, 0.7}}));
}

}  // namespace
}  // namespace dotsboxes
