#include "gamekit/cards.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/texts.hpp"
#include "piece_fixture.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"

namespace gamekit {
namespace {

using qel_core::NodeId;
using qel_pieces::ElementId;
using qel_test::on_fresh_thread;
using testing::Screen;
namespace leaves = qel_pieces::leaves;

// The element carrying `id` under `node`, depth first.
std::optional<NodeId> by_id(const Screen& screen, NodeId node, std::string_view id) {
    if (screen.at(node).element_id == std::optional<std::string>(id)) return node;
    for (NodeId child : screen.children(node)) {
        if (auto found = by_id(screen, child, id)) return found;
    }
    return std::nullopt;
}

// The texts of every label and button under `node`, in order.
std::vector<std::string> shown_texts(const Screen& screen, NodeId node) {
    std::vector<std::string> texts;
    if (const auto* label = screen.recording.props_as<leaves::LabelProps>(node)) texts.push_back(label->text);
    if (const auto* button = screen.recording.props_as<leaves::ButtonProps>(node)) texts.push_back(button->title);
    for (NodeId child : screen.children(node)) {
        for (std::string& text : shown_texts(screen, child)) texts.push_back(std::move(text));
    }
    return texts;
}

void press(Screen& screen, NodeId root, std::string_view id) {
    std::optional<NodeId> found = by_id(screen, root, id);
    ASSERT_TRUE(found) << id;
    NodeId button = screen.must_find(*found, "qel.button");
    screen.recording.dispatch(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
}

TEST(PauseCard, ShowsTheStandardButtonsUnderTheGamesIdsAndRunsEachAction) {
    on_fresh_thread([] {
        Screen screen;
        std::vector<std::string> ran;
        auto note = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
        NodeId card = screen.mount(cards::pause_card({
            .ids = {.card = ElementId::from_static("my_pause"),
                    .resume = ElementId::from_static("my_resume"),
                    .new_game = ElementId::from_static("my_new"),
                    .settings = ElementId::from_static("my_settings"),
                    .instructions = ElementId::from_static("my_help"),
                    .quit = ElementId::from_static("my_quit")},
            .resume = note("resume"),
            .new_game = note("new game"),
            .settings = note("settings"),
            .instructions = note("instructions"),
        }));
        EXPECT_EQ(screen.at(card).element_id, std::optional<std::string>("my_pause"));
        EXPECT_EQ(shown_texts(screen, card),
                  (std::vector<std::string>{"PAUSED", "Resume", "New Game", "Settings", "Instructions", "Close Game"}));
        for (std::string_view id : {"my_resume", "my_new", "my_settings", "my_help"}) press(screen, card, id);
        EXPECT_EQ(ran, (std::vector<std::string>{"resume", "new game", "settings", "instructions"}));
        EXPECT_TRUE(by_id(screen, card, "my_quit"));
    });
}

TEST(DifficultyCard, MarksTheCurrentLevelChoosesOnATapAndWrapsItsTitle) {
    on_fresh_thread([] {
        Screen screen;
        std::vector<std::string> ran;
        std::vector<cards::DifficultyOption> options;
        for (auto [name, id] : {std::pair{label_gk_easy(), "lv_easy"}, std::pair{label_gk_medium(), "lv_medium"},
                                std::pair{label_gk_hard(), "lv_hard"}}) {
            std::string level(id);
            options.push_back(
                {.name = name, .detail = label_gk_level(), .id = ElementId(level), .choose = [&ran, level] {
                     ran.push_back(level);
                 }});
        }
        NodeId card = screen.mount(cards::difficulty_card({.id = ElementId::from_static("lv_card"),
                                                           .options = std::move(options),
                                                           .current = 1,
                                                           .cancel_id = ElementId::from_static("lv_cancel"),
                                                           .cancel = [&ran] { ran.push_back("cancel"); }}));
        std::vector<std::string> texts = shown_texts(screen, card);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "Choose Difficulty");
        EXPECT_EQ(texts.back(), "Cancel");
        // The title wraps rather than losing its end on a narrow card.
        NodeId title = screen.must_find(card, "qel.label");
        EXPECT_EQ(screen.recording.props_as<leaves::LabelProps>(title)->wrap, 1);

        for (std::string_view id : {"lv_easy", "lv_medium", "lv_hard"}) {
            std::optional<NodeId> row = by_id(screen, card, id);
            ASSERT_TRUE(row) << id;
            // Only the current level carries the check mark (a canvas beside the words).
            EXPECT_EQ(screen.all_of_kind(*row, "qel.canvas").size(), id == "lv_medium" ? 1u : 0u) << id;
        }
        screen.tap(*by_id(screen, card, "lv_hard"));
        press(screen, card, "lv_cancel");
        EXPECT_EQ(ran, (std::vector<std::string>{"lv_hard", "cancel"}));
    });
}

TEST(SettingsCard, SwitchesFollowTheSignalsAndTheGamesRowsComeBeforeDone) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<bool> sounds(true);
        qel_reactive::Signal<bool> vibrations(false);
        qel_reactive::Signal<bool> extra(false);
        int done = 0;
        std::vector<qel_pieces::BoxedPiece> rows;
        rows.push_back(cards::switch_row(label_gk_two_players(), extra, ElementId::from_static("st_extra")));
        rows.push_back(chrome::section_label(label_gk_data()));
        NodeId card = screen.mount(cards::settings_card({.id = ElementId::from_static("st_card"),
                                                         .section = label_gk_instructions(),
                                                         .sounds = sounds,
                                                         .sounds_id = ElementId::from_static("st_sounds"),
                                                         .vibrations = vibrations,
                                                         .vibrations_id = ElementId::from_static("st_vibrations"),
                                                         .extra_rows = std::move(rows),
                                                         .done_id = ElementId::from_static("st_done"),
                                                         .done = [&done] { ++done; }}));
        EXPECT_EQ(shown_texts(screen, card), (std::vector<std::string>{"Settings", "Instructions", "Sounds",
                                                                       "Vibrations", "Two players", "Data", "Done"}));
        for (std::string_view id : {"st_sounds", "st_vibrations", "st_extra"}) {
            std::optional<NodeId> control = by_id(screen, card, id);
            ASSERT_TRUE(control) << id;
            EXPECT_TRUE(screen.find_kind(*control, "qel.toggle")) << id;
        }
        press(screen, card, "st_done");
        EXPECT_EQ(done, 1);
    });
}

TEST(SettingsCard, AScoreGamesCardTakesItsIdsFromItsPrefixAndEndsInItsDataSection) {
    on_fresh_thread([] {
        Screen screen;
        int done = 0;
        NodeId card = screen.mount(cards::score_settings_card(
            GAMEKIT_SCORE_SETTINGS_IDS("sg"), label_gk_instructions(), qel_reactive::Signal<bool>(true),
            qel_reactive::Signal<bool>(false), [&done] { ++done; }, [] {}));
        EXPECT_EQ(screen.at(card).element_id, std::optional<std::string>("sg_settings_card"));
        EXPECT_EQ(shown_texts(screen, card),
                  (std::vector<std::string>{"Settings", "Instructions", "Sounds", "Vibrations", "Data",
                                            "Reset High Score", "Done"}));
        for (std::string_view id : {"sg_sounds", "sg_vibrations"}) {
            std::optional<NodeId> control = by_id(screen, card, id);
            ASSERT_TRUE(control) << id;
            EXPECT_TRUE(screen.find_kind(*control, "qel.toggle")) << id;
        }
        EXPECT_TRUE(by_id(screen, card, "sg_reset_high_score"));
        press(screen, card, "sg_done");
        EXPECT_EQ(done, 1);
    });
}

TEST(ResultCards, GameOverAndWonTakeTheirHeadingsFiguresAndRecordLine) {
    on_fresh_thread([] {
        Screen screen;
        auto parts = [](bool record) {
            cards::ResultCard card{.id = ElementId::from_static("rs_card")};
            card.results.push_back({label_gk_score(), "128", cards::kGold, ElementId::from_static("rs_score")});
            if (record) card.record = cards::Record{label_gk_new_high_score(), ElementId::from_static("rs_record")};
            card.buttons.push_back(cards::close_game_button(ElementId::from_static("rs_quit")));
            return card;
        };
        NodeId over = screen.mount(cards::game_over_card(parts(false)));
        EXPECT_EQ(shown_texts(screen, over), (std::vector<std::string>{"GAME OVER", "Score", "128", "Close Game"}));
        EXPECT_FALSE(by_id(screen, over, "rs_record"));

        NodeId won = screen.mount(cards::won_card(parts(true)));
        EXPECT_EQ(shown_texts(screen, won),
                  (std::vector<std::string>{"YOU WIN!", "Score", "128", "New High Score!", "Close Game"}));
        const auto* heading = screen.recording.props_as<leaves::LabelProps>(screen.must_find(won, "qel.label"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->colour, std::optional(qel_pieces::canvas::Color::literal(cards::kGold)));
    });
}

}  // namespace
}  // namespace gamekit
