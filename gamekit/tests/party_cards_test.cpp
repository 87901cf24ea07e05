#include "gamekit/party_cards.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/multiplayer.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/texts.hpp"
#include "piece_fixture.hpp"
#include "qel_core/layout/flow.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"
#include "ui_loop.hpp"

namespace gamekit::party {
namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using testing::Screen;
using Strings = std::vector<std::string>;
namespace canvas = qel_pieces::canvas;
namespace leaves = qel_pieces::leaves;

std::optional<NodeId> by_id(const Screen& screen, NodeId node, std::string_view id) {
    if (screen.at(node).element_id == std::optional<std::string>(id)) return node;
    for (NodeId child : screen.children(node)) {
        if (auto found = by_id(screen, child, id)) return found;
    }
    return std::nullopt;
}

// The texts of the labels and buttons under `node`, in order, with the colour of each label.
void collect(const Screen& screen, NodeId node, Strings& texts,
             std::vector<std::optional<canvas::Color>>* colours = nullptr) {
    if (const auto* label = screen.recording.props_as<leaves::LabelProps>(node)) {
        texts.push_back(qel_localization::without_isolation_marks(label->text));
        if (colours != nullptr) colours->push_back(label->colour);
    }
    if (const auto* button = screen.recording.props_as<leaves::ButtonProps>(node)) texts.push_back(button->title);
    for (NodeId child : screen.children(node)) collect(screen, child, texts, colours);
}

Strings texts_under(const Screen& screen, NodeId node) {
    Strings texts;
    collect(screen, node, texts);
    return texts;
}

void press(Screen& screen, NodeId root, std::string_view id) {
    std::optional<NodeId> found = by_id(screen, root, id);
    ASSERT_TRUE(found) << id;
    NodeId button = screen.must_find(*found, "qel.button");
    screen.recording.dispatch(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
}

struct Wiring {
    Strings ran;
    PartyCards cards;

    Wiring() {
        auto note = [this](const char* what) { return [this, what] { ran.emplace_back(what); }; };
        cards = PartyCards{
            .ids = {.pause_card = ElementId::from_static("pt_menu"),
                    .resume = ElementId::from_static("pt_resume"),
                    .new_game = ElementId::from_static("pt_new_game"),
                    .settings = ElementId::from_static("pt_settings"),
                    .instructions = ElementId::from_static("pt_instructions"),
                    .quit = ElementId::from_static("pt_quit"),
                    .settings_card = ElementId::from_static("pt_settings_card"),
                    .sounds = ElementId::from_static("pt_sounds"),
                    .vibrations = ElementId::from_static("pt_vibrations"),
                    .done = ElementId::from_static("pt_done"),
                    .help_card = ElementId::from_static("pt_help"),
                    .help_done = ElementId::from_static("pt_help_done"),
                    .result_card = ElementId::from_static("pt_result"),
                    .play_again = ElementId::from_static("pt_play_again"),
                    .change_players = ElementId::from_static("pt_change_players"),
                    .result_quit = ElementId::from_static("pt_result_quit")},
            .title = [] { return label_gk_instructions(); },
            .help = {{chrome::Paragraph::Kind::Body, label_party_controls()},
                     {chrome::Paragraph::Kind::Body, label_party_everyone_plays()}},
            .settings_rows =
                [] {
                    std::vector<BoxedPiece> rows;
                    rows.push_back(chrome::section_label(label_gk_difficulty()));
                    return rows;
                },
            .resume = note("resume"),
            .new_series = note("new series"),
            .play_again = note("play again"),
            .open_settings = note("settings"),
            .open_help = note("help"),
            .back = note("back"),
        };
    }
};

TEST(PartyCards, PauseSettingsAndHelpCarryTheGamesIdsTextsAndActions) {
    on_fresh_thread([] {
        // Done takes the focus once the card is mapped: a task posted to the main loop.
        gamekit::test::UiLoop::fresh();
        Screen screen;
        Wiring wiring;
        NodeId pause = screen.mount(pause_card(wiring.cards));
        EXPECT_EQ(screen.at(pause).element_id, std::optional<std::string>("pt_menu"));
        for (NodeId node : screen.recording.subtree_of(pause)) {
            if (auto column = std::dynamic_pointer_cast<qel_core::layout::StackLayout>(screen.at(node).layout)) {
                EXPECT_EQ(column->spacing, 10) << "the card's rows";
                break;
            }
        }
        EXPECT_EQ(texts_under(screen, pause),
                  (Strings{"PAUSED", "Resume", "New Game", "Settings", "Instructions", "Close Game"}));
        for (std::string_view id : {"pt_resume", "pt_new_game", "pt_settings", "pt_instructions"}) {
            press(screen, pause, id);
        }
        EXPECT_EQ(wiring.ran, (Strings{"resume", "new series", "settings", "help"}));

        wiring.ran.clear();
        NodeId settings = screen.mount(settings_card(wiring.cards));
        EXPECT_EQ(screen.at(settings).element_id, std::optional<std::string>("pt_settings_card"));
        Strings shown = texts_under(screen, settings);
        // The game's row comes before the switches.
        ASSERT_GE(shown.size(), 5u);
        EXPECT_EQ(shown.front(), "Settings");
        EXPECT_EQ(shown.back(), "Done");
        EXPECT_TRUE(by_id(screen, settings, "pt_sounds"));
        EXPECT_TRUE(by_id(screen, settings, "pt_vibrations"));
        press(screen, settings, "pt_done");

        NodeId help = screen.mount(instructions_card(wiring.cards));
        EXPECT_EQ(screen.at(help).element_id, std::optional<std::string>("pt_help"));
        Strings paragraphs = texts_under(screen, help);
        EXPECT_EQ(paragraphs.size(), 4u) << "the title, two paragraphs and Done";
        press(screen, help, "pt_help_done");
        EXPECT_EQ(wiring.ran, (Strings{"back", "back"}));
    });
}

TEST(PartyCards, TheResultCardShowsTheRoundAndTheSeriesInTheSeatsColours) {
    on_fresh_thread([] {
        Screen screen;
        Wiring wiring;
        auto name = [](std::int64_t n) {
            return qel_localization_ui::localized(catalog(), "party_player").arg("n", n);
        };
        std::vector<BoxedPiece> scoreboard;
        for (int seat = 0; seat < 3; ++seat) scoreboard.push_back(chrome::section_label(label_party_board()));
        NodeId card = screen.mount(
            result_card(wiring.cards, {.outcome = label_party_draw(),
                                       .leader = 2,
                                       .scoreboard = std::move(scoreboard),
                                       .series = {{name(1), 2, 0}, {label_party_computer(), 0, 1}, {name(3), 11, 2}}}));
        EXPECT_EQ(screen.at(card).element_id, std::optional<std::string>("pt_result"));
        Strings texts;
        std::vector<std::optional<canvas::Color>> colours;
        collect(screen, card, texts, &colours);
        Strings series(texts.end() - 6, texts.end() - 3);
        EXPECT_EQ(series, (Strings{"Player 1: 2", "Computer: 0", "Player 3: 11"}));
        std::vector<std::optional<canvas::Color>> series_colours(colours.end() - 3, colours.end());
        EXPECT_EQ(series_colours,
                  (std::vector<std::optional<canvas::Color>>{canvas::Color::literal(PLAYER_COLORS[0]),
                                                             canvas::Color::literal(PLAYER_COLORS[1]),
                                                             canvas::Color::literal(PLAYER_COLORS[2])}));
        EXPECT_EQ(*(texts.end() - 7), "Round wins");
        EXPECT_EQ(Strings(texts.end() - 3, texts.end()), (Strings{"Play Again", "New Game", "Close Game"}));

        // The round's cards stand side by side, 6 apart, as on the screen: one column per player.
        int rows = 0;
        for (NodeId node : screen.recording.subtree_of(card)) {
            auto stack = std::dynamic_pointer_cast<qel_core::layout::StackLayout>(screen.at(node).layout);
            if (!stack || screen.children(node).size() != 3) continue;
            if (texts_under(screen, node) != Strings(3, qel_localization_ui::resolve(label_party_board()))) continue;
            ++rows;
            EXPECT_TRUE(stack->horizontal);
            EXPECT_EQ(stack->spacing, 6);
        }
        EXPECT_EQ(rows, 1);

        // The pill takes the leader's colour.
        bool pill = false;
        for (NodeId node : screen.recording.subtree_of(card)) {
            const auto* props = screen.recording.props_as<qel_pieces::decorators::ContainerProps>(node);
            if (props && props->background == std::optional(qel_pieces::decorators::Paint(PLAYER_COLORS[2])))
                pill = true;
        }
        EXPECT_TRUE(pill);

        press(screen, card, "pt_play_again");
        press(screen, card, "pt_change_players");
        EXPECT_EQ(wiring.ran, (Strings{"play again", "new series"}));
        int closes = 0;
        on_close_game(std::make_shared<const std::function<void()>>([&closes] { ++closes; }));
        press(screen, card, "pt_result_quit");
        EXPECT_EQ(closes, 1);
    });
}

TEST(PartyCards, ASeriesResultNamesTheOneLeaderElseADrawAndListsEverySeatPlaying) {
    on_fresh_thread([] {
        const std::uint32_t wins[] = {2, 0, 5};
        auto name = [](std::size_t seat) {
            return seat == 1 ? label_party_computer()
                             : qel_localization_ui::localized(catalog(), "party_player")
                                   .arg("n", static_cast<std::int64_t>(seat + 1));
        };
        struct Case {
            std::vector<std::size_t> leaders;
            std::string outcome;
            std::optional<std::size_t> leader;
        };
        const Case cases[] = {
            {{2}, "Player 3 wins!", 2},
            {{1}, "Computer wins!", 1},
            {{0, 2}, "It's a draw!", std::nullopt},
            {{}, "It's a draw!", std::nullopt},
        };
        for (const Case& c : cases) {
            std::vector<BoxedPiece> scoreboard;
            scoreboard.push_back(chrome::section_label(label_party_board()));
            PartyResult result = series_result(c.leaders, wins, name, std::move(scoreboard));
            EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(result.outcome)),
                      c.outcome);
            EXPECT_EQ(result.leader, c.leader) << c.outcome;
            EXPECT_EQ(result.scoreboard.size(), 1u);
            ASSERT_EQ(result.series.size(), 3u) << "one entry a seat";
            for (std::size_t seat = 0; seat < 3; ++seat) {
                EXPECT_EQ(result.series[seat].wins, wins[seat]);
                EXPECT_EQ(result.series[seat].seat, seat);
                EXPECT_EQ(qel_localization_ui::resolve(result.series[seat].player),
                          qel_localization_ui::resolve(name(seat)));
            }
        }
    });
}

TEST(PartyCards, TheSeriesWrapsCentredTenApartAndThreeBetweenLines) {
    on_fresh_thread([] {
        Screen screen;
        NodeId row = screen.mount(series_row({{label_party_computer(), 1, 7}}));
        auto flow = std::dynamic_pointer_cast<qel_core::layout::FlowLayout>(screen.at(row).layout);
        ASSERT_TRUE(flow);
        Strings texts;
        std::vector<std::optional<canvas::Color>> colours;
        collect(screen, row, texts, &colours);
        EXPECT_EQ(texts, Strings{"Computer: 1"});
        EXPECT_EQ(colours, (std::vector<std::optional<canvas::Color>>{canvas::Color::literal(Rgba{1, 1, 1, 1})}))
            << "a seat without a colour is white";
        EXPECT_EQ(flow->spacing, 10);
        EXPECT_EQ(flow->line_spacing, 3);
        EXPECT_EQ(flow->line_alignment, qel_core::layout::CrossAlignment::Center);
        EXPECT_TRUE(flow->uniform) << "every entry as wide as the widest";
    });
}

}  // namespace
}  // namespace gamekit::party
