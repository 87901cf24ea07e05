// The six cards shown over the board, one at a time, and what their buttons do.

#include "mines/screen.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "mines/documents.hpp"
#include "mines/texts.hpp"
#include "element_ids.hpp"

GAMEKIT_DECLARE_CARD_IDS(MI_ID, "mi");
MI_ID("mi_picker");
MI_ID("mi_diff_easy");
MI_ID("mi_diff_medium");
MI_ID("mi_diff_hard");
MI_ID("mi_cancel");
MI_ID("mi_won_card");
MI_ID("mi_lost_card");
MI_ID("mi_final_time");
MI_ID("mi_best");
MI_ID("mi_new_best");
MI_ID("mi_try_again");
MI_ID("mi_end_new_game");
MI_ID("mi_end_quit");
MI_ID("mi_flag_setting");
MI_ID("mi_reset_records");

namespace mines {

namespace cards = gamekit::cards;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kBoomRed{0.93, 0.31, 0.34, 1.0};

std::function<void()> open_card(const BoardScreen& screen, Card card) {
    return [screen, card] { screen.open(card); };
}

// Done and Cancel: back to the card this one was opened from, or to the board.
std::function<void()> close_card(const BoardScreen& screen) {
    return [screen] { screen.back(); };
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("mi"),
        .resume = [screen] { screen.show(Card::None); },
        .new_game = open_card(screen, kPickerCard),
        .settings = open_card(screen, Card::Settings),
        .instructions = open_card(screen, Card::Help),
    });
}

// The size line follows the board area's shape, which a tap on the row deals by: the window may
// change shape while the picker shows.
cards::DifficultyOption option(const BoardScreen& screen, Difficulty level, ElementId element) {
    return {.name = difficulty_name(level),
            .live_detail =
                [screen, level] {
                    screen.track();
                    bool wide = screen.read<Round>(
                        [](const Round& round) { return is_landscape(round.play.area_width, round.play.area_height); });
                    return board_detail(board_size(level, wide));
                },
            .id = std::move(element),
            .choose = [screen, level] { replay(screen, level); }};
}

BoxedPiece picker(const BoardScreen& screen) {
    const Difficulty current = screen.read<Round>([](const Round& round) { return round.play.difficulty; });
    std::vector<cards::DifficultyOption> options;
    options.push_back(option(screen, Difficulty::Easy, ElementId::from_static("mi_diff_easy")));
    options.push_back(option(screen, Difficulty::Medium, ElementId::from_static("mi_diff_medium")));
    options.push_back(option(screen, Difficulty::Hard, ElementId::from_static("mi_diff_hard")));
    std::size_t chosen = current == Difficulty::Easy ? 0 : current == Difficulty::Medium ? 1 : 2;
    return cards::difficulty_card({
        .id = ElementId::from_static("mi_picker"),
        .title = text("mi_choose"),
        .options = std::move(options),
        .current = chosen,
        .cancel_id = ElementId::from_static("mi_cancel"),
        .cancel = close_card(screen),
    });
}

BoxedPiece record_row(const Records& records, Difficulty difficulty) {
    const std::optional<double>& best = records.best[difficulty];
    return cards::record_row(difficulty_name(difficulty),
                             record_line(records.won[difficulty], records.played[difficulty]),
                             best ? time_text(*best) : "\u2014");
}

BoxedPiece settings_card(const BoardScreen& screen, qel_reactive::Signal<bool> flag_mode) {
    Records records = screen.read<Round>([](const Round& round) { return round.play.records; });
    std::vector<BoxedPiece> rows;
    rows.push_back(
        cards::switch_row(text("mi_flag_mode"), std::move(flag_mode), ElementId::from_static("mi_flag_setting")));
    rows.push_back(gamekit::chrome::section_label(text("mi_records")));
    for (Difficulty difficulty : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard})
        rows.push_back(record_row(records, difficulty));
    rows.push_back(cards::reset_button(text("mi_reset_records"), ElementId::from_static("mi_reset_records"),
                                       {.title = text("mi_reset_records_title"),
                                        .message = text("mi_reset_records_message"),
                                        .reset = [] { reset_records(); }}));
    return cards::settings_card({
        .id = ElementId::from_static("mi_settings_card"),
        .sounds = screen.sounds(),
        .sounds_id = ElementId::from_static("mi_sounds"),
        .vibrations = screen.vibrations(),
        .vibrations_id = ElementId::from_static("mi_vibrations"),
        .extra_rows = std::move(rows),
        .done_id = ElementId::from_static("mi_done"),
        .done = close_card(screen),
    });
}

BoxedPiece help_card(const BoardScreen& screen) {
    using Kind = gamekit::chrome::Paragraph::Kind;
    return cards::instructions_card({
        .id = ElementId::from_static("mi_instructions_card"),
        .title = title(),
        .paragraphs = {{Kind::Body, text("mi_help_intro")},
                       {Kind::Heading, text("mi_help_play")},
                       {Kind::Body, text("mi_help_play_1")},
                       {Kind::Body, text("mi_help_play_2")},
                       {Kind::Body, text("mi_help_play_3")},
                       {Kind::Body, text("mi_help_play_4")},
                       {Kind::Heading, text("mi_help_keys")},
                       {Kind::Body, text("mi_help_keys_1")}},
        .done_id = ElementId::from_static("mi_help_done"),
        .done = close_card(screen),
    });
}

BoxedPiece end_card(const BoardScreen& screen, bool won) {
    return screen.read<Round>([&](const Round& round) {
        const Play& play = round.play;
        const Difficulty difficulty = play.difficulty;
        const std::optional<double> best = play.records.best[difficulty];
        cards::ResultCard parts{
            .id = won ? ElementId::from_static("mi_won_card") : ElementId::from_static("mi_lost_card"),
            .heading = text(won ? "mi_swept" : "mi_boom"),
            .heading_colour = won ? cards::kGold : kBoomRed,
            .subtitle = difficulty_name(difficulty),
            .spacing = 12,
        };
        parts.results.push_back({text("mi_time"), time_text(play.board.elapsed), won ? cards::kGold : cards::kText,
                                 ElementId::from_static("mi_final_time")});
        if (best) {
            parts.results.push_back(
                {text("mi_best_time"), time_text(*best), cards::kText, ElementId::from_static("mi_best")});
        }
        if (play.new_best) parts.record = cards::Record{text("mi_new_best"), ElementId::from_static("mi_new_best")};
        auto again = [screen, difficulty] { replay(screen, difficulty); };
        if (won) {
            parts.buttons.push_back(
                {gamekit::label_gk_play_again(), cards::kGreen, ElementId::from_static("mi_play_again"), again});
        } else {
            parts.buttons.push_back(
                {text("mi_try_again"), cards::kGreen, ElementId::from_static("mi_try_again"), again});
        }
        parts.buttons.push_back({gamekit::label_gk_new_game(), cards::kBlue, ElementId::from_static("mi_end_new_game"),
                                 open_card(screen, kPickerCard)});
        parts.buttons.push_back(cards::close_game_button(ElementId::from_static("mi_end_quit")));
        return won ? cards::won_card(std::move(parts)) : cards::game_over_card(std::move(parts));
    });
}

}  // namespace

std::optional<BoxedPiece> card_for(const BoardScreen& screen, qel_reactive::Signal<bool> flag_mode, Card card) {
    if (card == Card::Paused) return pause_card(screen);
    if (card == kPickerCard) return picker(screen);
    if (card == Card::Won) return end_card(screen, true);
    if (card == Card::GameOver) return end_card(screen, false);
    if (card == Card::Settings) return settings_card(screen, std::move(flag_mode));
    if (card == Card::Help) return help_card(screen);
    return std::nullopt;
}

}  // namespace mines
