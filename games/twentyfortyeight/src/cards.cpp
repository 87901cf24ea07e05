// The six cards shown over the board, one at a time, and what their buttons do.

#include "twentyfortyeight/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/texts.hpp"
#include "twentyfortyeight/texts.hpp"
#include "element_ids.hpp"
#include "twentyfortyeight/catalog_entries.hpp"
#include "qel_core/tasks/local_tasks.hpp"

GAMEKIT_DECLARE_CARD_IDS(TF_ID, "tf");
GAMEKIT_DECLARE_HIGH_SCORE_IDS(TF_ID, "tf");
GAMEKIT_DECLARE_DIFFICULTY_IDS(TF_ID, "tf");
TF_ID("tf_won");
TF_ID("tf_won_score");
TF_ID("tf_keep_going");

namespace twentyfortyeight {

namespace cards = gamekit::cards;
using chrome_paragraph = gamekit::chrome::Paragraph;
using qel_pieces::ElementId;

namespace {

std::function<void()> go_to(const BoardScreen& screen, BoardCard card) {
    return [screen, card] { screen.open(card); };
}

// Done and Cancel: back to the card this one was opened from, or to the board.
std::function<void()> go_back(const BoardScreen& screen) {
    return [screen] { screen.back(); };
}

std::function<void()> to_board(const BoardScreen& screen) {
    return [screen] { screen.show(BoardCard::None); };
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("tf"),
        .resume = to_board(screen),
        .new_game = go_to(screen, BoardCard::Difficulty),
        .settings = go_to(screen, BoardCard::Settings),
        .instructions = go_to(screen, BoardCard::Help),
    });
}

BoxedPiece won_card(const BoardScreen& screen) {
    std::int64_t score = screen.read<Session>([](const Session& session) { return session.game.score; });
    std::vector<cards::Button> buttons;
    buttons.push_back(
        {text(key::tf_keep_going), cards::kGreen, ElementId::from_static("tf_keep_going"), to_board(screen)});
    buttons.push_back({gamekit::label_gk_new_game(), cards::kBlue, ElementId::from_static("tf_new_game"),
                       go_to(screen, BoardCard::Difficulty)});
    return cards::won_card({
        .id = ElementId::from_static("tf_won"),
        .heading = text(key::tf_won_title),
        .message = text(key::tf_won_message),
        .results = {{gamekit::label_gk_score(), std::to_string(score), cards::kText,
                     ElementId::from_static("tf_won_score")}},
        .buttons = std::move(buttons),
    });
}

BoxedPiece game_over_card(const BoardScreen& screen) {
    auto [score, best] =
        screen.read<Session>([](const Session& session) { return std::pair(session.game.score, session.game.best); });
    cards::ResultCard parts{.id = ElementId::from_static("tf_game_over")};
    parts.results.push_back(
        {gamekit::label_gk_score(), std::to_string(score), cards::kGold, ElementId::from_static("tf_final_score")});
    parts.results.push_back(
        {gamekit::label_gk_best(), std::to_string(best), cards::kText, ElementId::from_static("tf_best")});
    // The game that just ended reached or set the best score; an empty game never counts.
    if (score > 0 && score >= best) {
        parts.record = cards::Record{gamekit::label_gk_new_high_score(), ElementId::from_static("tf_new_high_score")};
    }
    parts.buttons.push_back({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("tf_play_again"),
                             go_to(screen, BoardCard::Difficulty)});
    parts.buttons.push_back(cards::close_game_button(ElementId::from_static("tf_quit")));
    return cards::game_over_card(std::move(parts));
}

cards::DifficultyOption option(const BoardScreen& screen, Difficulty level, gamekit::Rgba colour, ElementId element) {
    return {.name = difficulty_name(level),
            .detail = difficulty_detail(level),
            .colour = colour,
            .id = std::move(element),
            .choose = [screen, level] { new_game(screen, level); }};
}

BoxedPiece difficulty_card(const BoardScreen& screen) {
    Difficulty current = screen.read<Session>([](const Session& session) { return session.game.difficulty; });
    std::vector<cards::DifficultyOption> options;
    options.push_back(
        option(screen, Difficulty::Easy, {0.35, 0.75, 0.45, 1.0}, ElementId::from_static("tf_diff_easy")));
    options.push_back(
        option(screen, Difficulty::Normal, {0.3, 0.6, 0.95, 1.0}, ElementId::from_static("tf_diff_normal")));
    options.push_back(option(screen, Difficulty::Hard, {0.9, 0.35, 0.3, 1.0}, ElementId::from_static("tf_diff_hard")));
    std::size_t chosen = current == Difficulty::Easy ? 0 : current == Difficulty::Normal ? 1 : 2;
    return cards::difficulty_card({
        .id = ElementId::from_static("tf_difficulty_picker"),
        .options = std::move(options),
        .current = chosen,
        .cancel_id = ElementId::from_static("tf_cancel"),
        .cancel = go_back(screen),
    });
}

BoxedPiece settings_card(const BoardScreen& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(gamekit::chrome::section_label(gamekit::label_gk_data()));
    rows.push_back(
        cards::button({gamekit::label_gk_reset_high_score(), cards::kRed, ElementId::from_static("tf_reset_high_score"),
                       [] { qel_core::present::spawn(confirm_reset_high_score()); }}));
    return cards::settings_card({
        .id = ElementId::from_static("tf_settings_card"),
        .section = title(),
        .sounds = screen.sounds(),
        .sounds_id = ElementId::from_static("tf_sounds"),
        .vibrations = screen.vibrations(),
        .vibrations_id = ElementId::from_static("tf_vibrations"),
        .extra_rows = std::move(rows),
        .done_id = ElementId::from_static("tf_done"),
        .done = go_back(screen),
    });
}

BoxedPiece help_card(const BoardScreen& screen) {
    return cards::instructions_card({
        .id = ElementId::from_static("tf_instructions_card"),
        .title = title(),
        .paragraphs = help_paragraphs(),
        .done_id = ElementId::from_static("tf_help_done"),
        .done = go_back(screen),
    });
}

}  // namespace

std::vector<gamekit::chrome::Paragraph> help_paragraphs() {
    using Kind = chrome_paragraph::Kind;
    return {{Kind::Body, text(key::tf_help_intro)},  {Kind::Heading, text(key::tf_help_play)},
            {Kind::Body, text(key::tf_help_play_1)}, {Kind::Body, text(key::tf_help_play_2)},
            {Kind::Body, text(key::tf_help_play_3)}, {Kind::Heading, text(key::tf_help_goal)},
            {Kind::Body, text(key::tf_help_goal_1)}, {Kind::Heading, gamekit::label_gk_game_over_heading()},
            {Kind::Body, text(key::tf_help_over_1)}, {Kind::Heading, text(key::tf_help_tips)},
            {Kind::Body, text(key::tf_help_tips_1)}, {Kind::Body, text(key::tf_help_tips_2)},
            {Kind::Body, text(key::tf_help_tips_3)}};
}

std::optional<BoxedPiece> card_for(const BoardScreen& screen, BoardCard card) {
    switch (card) {
        case BoardCard::Paused:
            return pause_card(screen);
        case BoardCard::Won:
            return won_card(screen);
        case BoardCard::GameOver:
            return game_over_card(screen);
        case BoardCard::Difficulty:
            return difficulty_card(screen);
        case BoardCard::Settings:
            return settings_card(screen);
        case BoardCard::Help:
            return help_card(screen);
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace twentyfortyeight
