#include "gamekit/board_cards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "board_fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/with_tree.hpp"
#include "qel_test/layout_host.hpp"

namespace gamekit::board_game {
namespace {

using namespace gamekit::board_game::testing;  // NOLINT(google-build-using-namespace)
namespace layout = qel_core::layout;
namespace leaves = qel_pieces::leaves;
using qel_pieces::decorators::ContainerProps;
using qel_test::on_fresh_thread;
using qel_test::with_tree;
using Strings = std::vector<std::string>;

struct ButtonSeen {
    std::string id;
    std::string title;
    Rgba fill;
    bool enabled = true;
    std::optional<double> width;
    friend bool operator==(const ButtonSeen&, const ButtonSeen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ButtonSeen& b) {
        return out << b.id << " \"" << b.title << "\" " << b.fill.red << "," << b.fill.green << "," << b.fill.blue
                   << (b.enabled ? "" : " disabled") << " width " << b.width.value_or(-1);
    }
};

// The buttons of the card that shows, top to bottom.
std::vector<ButtonSeen> buttons(const OpenScreen& screen) {
    std::vector<ButtonSeen> seen;
    for (NodeId node : screen.all_nodes(screen.layers()[3])) {
        if (screen.at(node).kind != "qel.button") continue;
        const auto* props = screen.tree.props_as<leaves::ButtonProps>(node);
        ButtonSeen button;
        button.id = screen.at(node).element_id.value_or("");
        button.title = props->title;
        if (const auto* literal = std::get_if<Rgba>(&props->look.tint.payload)) button.fill = *literal;
        button.enabled = props->enabled == 1;
        for (const auto& update : screen.at(node).updates) {
            if (const auto* change = update.get_if<leaves::ButtonUpdate>()) {
                if (const auto* enabled = std::get_if<leaves::ButtonUpdate::Enabled>(&change->change)) {
                    button.enabled = enabled->enabled == 1;
                }
            }
        }
        if (auto frame = std::dynamic_pointer_cast<layout::FrameLayout>(screen.at(*screen.at(node).parent).layout)) {
            button.width = frame->width;
        }
        seen.push_back(button);
    }
    return seen;
}

void tap_pause(OpenScreen& screen) {
    screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
    qel_reactive::flush_now();
}

// Fills the last free cell and lets 1.6 seconds of frames pass.
void finish(OpenScreen& screen) {
    screen.resize_board(300, 300);
    screen.tap_board(290, 290);
    double t = 10;
    screen.tree.frame(t);
    for (int i = 0; i < 17; ++i) screen.tree.frame(t += 0.1);
}

Tiles almost_full(std::uint32_t players = 1) {
    Tiles model;
    model.players = players;
    model.cells = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    model.level = 2;
    return model;
}

TEST_F(BoardTest, PauseCardOffersResumeAndTheCommonButtons) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.resize_board(300, 300);
        screen.tap_board(10, 10);
        tap_pause(screen);
        ASSERT_EQ(screen.card(), BoardCard::Paused);
        std::vector<ButtonSeen> expected{
            {"board_resume", "Resume", {0.3, 0.7, 0.4, 1}, true, 180},
            {"board_new_game", "New Game", {0.3, 0.55, 0.95, 1}, true, 180},
            {"board_settings", "Settings", {0.3, 0.4, 0.6, 1}, true, 180},
            {"board_help", "Instructions", {0.4, 0.4, 0.7, 1}, true, 180},
            {"board_quit", "Close Game", {0.85, 0.3, 0.3, 1}, true, 180},
        };
        EXPECT_EQ(buttons(screen), expected);
        std::vector<NodeId> labels;
        for (NodeId node : screen.all_nodes(screen.layers()[3])) {
            if (screen.at(node).kind == "qel.label") labels.push_back(node);
        }
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(screen.tree.props_as<leaves::LabelProps>(labels[0])->text, "PAUSED");

        int closes = 0;
        on_close_game(std::make_shared<const std::function<void()>>([&closes] { ++closes; }));
        screen.press("board_quit");
        EXPECT_EQ(closes, 1);

        screen.press("board_resume");
        EXPECT_EQ(screen.card(), BoardCard::None);
        EXPECT_FALSE(screen.scrim_shows());
    });
}

TEST_F(BoardTest, AGamesCommandsSitOnThePauseAndResultCardsAndReturnToTheBoard) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.game->offers_commands = true;
        screen.open();
        screen.resize_board(300, 300);
        screen.tap_board(10, 10);
        tap_pause(screen);
        std::vector<ButtonSeen> shown = buttons(screen);
        ASSERT_EQ(shown.size(), 7u);
        EXPECT_EQ(shown[4], (ButtonSeen{"board_command:0", "Undo", {0.3, 0.4, 0.6, 1}, true, 180}));
        EXPECT_EQ(shown[5], (ButtonSeen{"board_command:1", "New Game", {0.3, 0.4, 0.6, 1}, false, 180}));
        EXPECT_EQ(shown[6].id, "board_quit");
        screen.game->log.clear();
        screen.press("board_command:0");
        EXPECT_EQ(screen.card(), BoardCard::None);
        EXPECT_EQ(screen.game->log, (Strings{"command 0", "release"}));
        tap_pause(screen);
        EXPECT_FALSE(buttons(screen)[4].enabled);
        screen.close();
    });
    // The result card lists them before Play Again.
    Tiles finished = almost_full();
    finished.cells.back() = 1;
    store("tiles.v1", finished);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.game->offers_commands = true;
        screen.open();
        ASSERT_EQ(screen.card(), BoardCard::GameOver);
        std::vector<ButtonSeen> shown = buttons(screen);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown[0].id, "board_command:0");
        EXPECT_EQ(shown[1].id, "board_command:1");
        EXPECT_EQ(shown[2].id, "board_new_game");
        screen.press("board_command:0");
        EXPECT_EQ(screen.card(), BoardCard::None);
    });
}

TEST_F(BoardTest, NewGameOfAGameWithLevelsOpensThePickerThatRestartsAtTheLevelChosen) {
    store("tiles.settings", kSeen);
    Tiles saved = almost_full();
    saved.level = 1;
    store("tiles.v1", saved);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.game->offers_levels = true;
        screen.open();
        ASSERT_EQ(screen.card(), BoardCard::Paused);
        screen.press("board_new_game");
        ASSERT_EQ(screen.card(), BoardCard::Difficulty);
        EXPECT_TRUE(screen.shows_check_on("board_level:1"));
        EXPECT_FALSE(screen.shows_check_on("board_level:0"));

        // Cancel goes back to the pause card; the game is untouched.
        screen.press("board_difficulty_cancel");
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        screen.press("board_new_game");
        screen.game->log.clear();
        screen.tree.dispatch(screen.must("board_level:2"), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::None);
        EXPECT_EQ(screen.game->log, (Strings{"level 2"}));
        screen.resize_board(300, 300);
        EXPECT_EQ(screen.game->drawn->claimed(), 0u);
        EXPECT_EQ(screen.game->drawn->level, 2u);
    });
}

TEST_F(BoardTest, AGameTheGameCallsWonShowsTheWonCard) {
    store("tiles.settings", kSeen);
    for (bool won : {true, false}) {
        store("tiles.v1", almost_full());
        on_fresh_thread([&] {
            OpenScreen screen;
            screen.game->won_when_alone = won;
            screen.open();
            screen.press("board_resume");
            finish(screen);
            EXPECT_EQ(screen.card(), won ? BoardCard::Won : BoardCard::GameOver);
            EXPECT_EQ(buttons(screen).front().id, "board_new_game");
            screen.close();
        });
        // Reopened over the finished game, the same card.
        on_fresh_thread([&] {
            OpenScreen screen;
            screen.game->won_when_alone = won;
            screen.open();
            EXPECT_EQ(screen.card(), won ? BoardCard::Won : BoardCard::GameOver);
        });
    }
}

TEST_F(BoardTest, InstructionsReturnToTheCardTheyWereOpenedFrom) {
    struct Case {
        const char* name;
        bool first_opening;
        bool finished;
        BoardCard back_to;
    };
    const Case cases[] = {
        {"first opening starts play", true, false, BoardCard::None},
        {"from the pause card", false, false, BoardCard::Paused},
        {"from the game-over card", false, true, BoardCard::GameOver},
    };
    for (const Case& c : cases) {
        qel_part_preferences::remove("save.tiles.settings");
        if (!c.first_opening) store("tiles.settings", kSeen);
        store("tiles.v1", almost_full());
        on_fresh_thread([&] {
            OpenScreen screen;
            screen.open();
            if (!c.first_opening) {
                if (c.finished) {
                    screen.press("board_resume");
                    finish(screen);
                }
                ASSERT_EQ(screen.card(), c.back_to) << c.name;
                screen.press("board_help");
            }
            ASSERT_EQ(screen.card(), BoardCard::Help) << c.name;
            Strings texts;
            for (NodeId node : screen.all_nodes(screen.layers()[3])) {
                if (const auto* label = screen.tree.props_as<leaves::LabelProps>(node)) texts.push_back(label->text);
            }
            ASSERT_EQ(texts.size(), 2u) << c.name;
            EXPECT_EQ(texts[0], "Instructions") << c.name;
            EXPECT_EQ(texts[1], qel_localization_ui::resolve(label_party_controls())) << c.name;

            screen.press("tiles_help_done");
            EXPECT_EQ(screen.card(), c.back_to) << c.name;
        });
    }
}

// Done on the settings shows the pause card, also when the game-over card opened them; Resume
// there leads back to the finished board, whose game-over card comes again at the next frame.
TEST_F(BoardTest, SettingsDoneShowsThePauseCardWhicheverCardOpenedThem) {
    store("tiles.settings", kSeen);
    store("tiles.v1", almost_full());
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.press("board_settings");
        ASSERT_EQ(screen.card(), BoardCard::Settings);
        EXPECT_TRUE(screen.shows("board_sounds"));
        EXPECT_TRUE(screen.shows("board_vibrations"));
        screen.press("board_settings_done");
        EXPECT_EQ(screen.card(), BoardCard::Paused);

        screen.press("board_resume");
        finish(screen);
        ASSERT_EQ(screen.card(), BoardCard::GameOver);
        screen.press("board_settings");
        ASSERT_EQ(screen.card(), BoardCard::Settings);
        screen.press("board_settings_done");
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        EXPECT_TRUE(screen.shows("board_resume"));
        screen.press("board_resume");
        EXPECT_EQ(screen.card(), BoardCard::None);
        double t = 20;
        screen.tree.frame(t);
        screen.tree.frame(t += 0.1);
        EXPECT_EQ(screen.card(), BoardCard::GameOver);
    });
}

TEST_F(BoardTest, GameOverPillTakesTheColourOfASingleWinnerAmongSeveralSeats) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> scores;
        std::vector<std::size_t> winners;
        std::optional<Rgba> colour;
    };
    const Case cases[] = {
        {"one seat", {5}, {0}, std::nullopt},
        {"a tie", {3, 1, 3}, {0, 2}, std::nullopt},
        {"one winner of two", {1, 4}, {1}, PLAYER_COLORS[1]},
        {"one winner of four", {0, 0, 0, 9}, {3}, PLAYER_COLORS[3]},
        {"a winning seat beyond the colours", {0, 0, 0, 0, 2}, {4}, std::nullopt},
        {"no seats", {}, {}, std::nullopt},
    };
    store("tiles.settings", kSeen);
    for (const Case& c : cases) {
        store("tiles.v1", almost_full());
        on_fresh_thread([&] {
            OpenScreen screen;
            screen.game->forced_scores = c.scores;
            screen.open();
            screen.press("board_resume");
            finish(screen);
            ASSERT_EQ(screen.card(), BoardCard::GameOver) << c.name;
            EXPECT_EQ(screen.game->last_winners, c.winners) << c.name;

            std::optional<Rgba> pill;
            bool heading = false;
            for (NodeId node : screen.all_nodes(screen.layers()[3])) {
                const auto* props = screen.tree.props_as<ContainerProps>(node);
                for (Rgba colour : PLAYER_COLORS) {
                    if (props && props->background == std::optional(qel_pieces::decorators::Paint(colour)))
                        pill = colour;
                }
                const auto* label = screen.tree.props_as<leaves::LabelProps>(node);
                if (label && label->text == "GAME OVER" && label->style.font == qel_spec::TextStyleKind::Display)
                    heading = true;
            }
            EXPECT_EQ(pill, c.colour) << c.name;
            EXPECT_EQ(heading, !c.colour) << c.name << ": a plain pill is a white heading";

            std::vector<ButtonSeen> seen = buttons(screen);
            ASSERT_EQ(seen.size(), 4u) << c.name;
            EXPECT_EQ(seen[0].id, "board_new_game");
            EXPECT_EQ(seen[0].title, "Play Again");
        });
    }
}

TEST_F(BoardTest, GameOverCardShowsTheGamesResultPiecesInARow) {
    store("tiles.settings", kSeen);
    store("tiles.v1", almost_full(3));
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open(3);
        screen.press("board_resume");
        finish(screen);
        ASSERT_EQ(screen.card(), BoardCard::GameOver);
        std::optional<NodeId> row;
        for (NodeId node : screen.all_nodes(screen.layers()[3])) {
            auto stack = std::dynamic_pointer_cast<layout::StackLayout>(screen.at(node).layout);
            if (stack && stack->horizontal && stack->spacing == 6) row = node;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(std::dynamic_pointer_cast<layout::StackLayout>(screen.at(*row).layout)->cross_alignment,
                  layout::CrossAlignment::Center);
        EXPECT_EQ(screen.tree.children_of(*row).size(), 3u);
    });
}

TEST_F(BoardTest, AChoiceRowAppliesEachNewChoiceOnce) {
    store("tiles.settings", kSeen);
    Tiles saved;
    saved.level = 1;
    store("tiles.v1", saved);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.press("board_settings");
        ASSERT_EQ(screen.card(), BoardCard::Settings);
        EXPECT_EQ(screen.game->log, Strings{"release"}) << "opening the card applies nothing";
        screen.game->log.clear();
        std::optional<NodeId> picker;
        for (NodeId node : screen.all_nodes(screen.layers()[3])) {
            if (screen.at(node).kind == "qel.picker") picker = node;
        }
        ASSERT_TRUE(picker);
        const auto* props = screen.tree.props_as<qel_pieces::inputs::PickerProps>(*picker);
        EXPECT_EQ(props->labels, (Strings{"Easy", "Medium", "Hard"}));
        EXPECT_EQ(props->selected, 1);

        auto choose = [&](std::uint64_t index) {
            screen.tree.dispatch(*picker, {qel_core::EventKind::SelectionChanged, index});
            qel_reactive::flush_now();
        };
        choose(1);
        EXPECT_TRUE(screen.game->log.empty()) << "the value already applied";
        choose(2);
        choose(2);
        EXPECT_EQ(screen.game->log, Strings{"setting 0 2"});
        screen.resize_board(300, 300);
        EXPECT_EQ(screen.game->drawn->level, 2u);
    });
}

TEST_F(BoardTest, NewGameRestartsFromAFreshSeedKeepingWhatTheGameCarriesOver) {
    store("tiles.settings", kSeen);
    Tiles saved = almost_full();
    saved.best = 8;
    store("tiles.v1", saved);
    on_fresh_thread([&] {
        set_fixed_seed(6);
        OpenScreen screen;
        screen.open();
        screen.press("board_resume");
        finish(screen);
        ASSERT_EQ(screen.card(), BoardCard::GameOver);
        std::optional<Tiles> stored = load<Tiles>("tiles.v1");

        screen.press("board_new_game");
        EXPECT_EQ(screen.card(), BoardCard::None);
        screen.resize_board(301, 301);
        Tiles fresh = *screen.game->drawn;
        EXPECT_EQ(fresh.claimed(), 0u);
        EXPECT_EQ(fresh.seed, 7u);
        EXPECT_EQ(fresh.level, 2u) << "the game's own setting survives";
        EXPECT_EQ(fresh.best, 9u);
        EXPECT_EQ(load<Tiles>("tiles.v1"), stored) << "a new game is written by the save hook only";

        // The game-over delay starts again from zero.
        screen.game->log.clear();
        for (double x : {10.0, 150.0, 290.0}) {
            for (double y : {10.0, 150.0, 290.0}) screen.tap_board(x, y);
        }
        double t = 50;
        screen.tree.frame(t);
        for (int i = 0; i < 14; ++i) screen.tree.frame(t += 0.1);
        EXPECT_EQ(screen.card(), BoardCard::None);
        screen.tree.frame(t += 0.1);
        screen.tree.frame(t += 0.1);
        EXPECT_EQ(screen.card(), BoardCard::GameOver);
    });
}

TEST_F(BoardTest, CardIdsAreDeclaredForTheKit) {
    const auto& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    for (std::string_view id :
         {"board_pause_card", "board_resume", "board_new_game", "board_settings", "board_help", "board_quit",
          "board_settings_card", "board_sounds", "board_vibrations", "board_settings_done", "board_help_card",
          "board_result_card", "board_difficulty_card", "board_level", "board_difficulty_cancel"}) {
        auto entry = std::find_if(index->begin(), index->end(), [&](const auto& e) { return e.id == id; });
        ASSERT_NE(entry, index->end()) << id;
        EXPECT_EQ(entry->package, "gamekit") << id;
        EXPECT_EQ(entry->version, "3.0.3") << id;
        EXPECT_EQ(entry->keyed, id == "board_level") << id;
    }
}

// The card frame -----------------------------------------------------------------------------------

TEST(FittedLayout, IsAsTallAsItsContentUpToTheOfferedHeight) {
    using layout::Size;
    using layout::SizeProposal;
    struct Case {
        const char* name;
        SizeProposal offered;
        Size child;
        Size expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"short content", {300, 600}, {280, 200}, {280, 200}},
        {"taller than the window", {300, 600}, {280, 900}, {280, 600}},
        {"no height offered", {300, std::nullopt}, {280, 900}, {280, 900}},
        {"a height that is not a number", {300, nan}, {280, 900}, {280, 900}},
    };
    for (const Case& c : cases) {
        qel_test::FakeLayoutHost host;
        NodeId child{1, 0};
        host.sizes[child] = c.child;
        chrome::FittedLayout fitted;
        EXPECT_EQ(fitted.measure(host, {child}, c.offered), c.expected) << c.name;
        ASSERT_EQ(host.proposal_log.size(), 1u);
        EXPECT_EQ(host.proposal_log[0], (SizeProposal{c.offered.width, std::nullopt})) << c.name;
        fitted.place(host, {child}, {5, 7, 280, 600});
        EXPECT_EQ(host.placed[child], (layout::Rect{0, 0, 280, 600})) << c.name;
    }
    qel_test::FakeLayoutHost empty;
    chrome::FittedLayout fitted;
    EXPECT_EQ(fitted.measure(empty, {}, {300, 600}), (Size{0, 0}));
    fitted.place(empty, {}, {0, 0, 300, 600});
    EXPECT_TRUE(empty.placements.empty());
}

TEST(ModalCard, FramesScrollingContentInTheDarkRoundedCard) {
    with_tree([](qel_test::RecordingTree& tree, NodeId window) {
        NodeId outer = qel_pieces::build(chrome::modal_card(chrome::heading(label_gk_paused(), {1, 1, 1, 1})), window);

        auto padding = std::dynamic_pointer_cast<layout::PaddingLayout>(tree.at(outer).layout);
        ASSERT_TRUE(padding);
        EXPECT_EQ(padding->insets, (layout::EdgeInsets{8, 8, 8, 8}));
        NodeId at = tree.children_of(outer)[0];
        EXPECT_EQ(std::dynamic_pointer_cast<layout::MaxWidthLayout>(tree.at(at).layout)->max, 380);
        at = tree.children_of(at)[0];
        EXPECT_EQ(tree.props_as<ContainerProps>(at)->corner_radius, 20);
        EXPECT_TRUE(tree.props_as<ContainerProps>(at)->clip);
        at = tree.children_of(at)[0];
        EXPECT_EQ(tree.props_as<ContainerProps>(at)->background,
                  std::optional(qel_pieces::decorators::Paint(Rgba{0.08, 0.08, 0.18, 1})));
        at = tree.children_of(at)[0];
        EXPECT_EQ(std::dynamic_pointer_cast<layout::PaddingLayout>(tree.at(at).layout)->insets,
                  (layout::EdgeInsets{24, 24, 24, 24}));
        at = tree.children_of(at)[0];
        EXPECT_TRUE(std::dynamic_pointer_cast<chrome::FittedLayout>(tree.at(at).layout));
        NodeId scroll = tree.children_of(at)[0];
        EXPECT_EQ(tree.at(scroll).kind, "qel.scroll");
    });
}

}  // namespace
}  // namespace gamekit::board_game
