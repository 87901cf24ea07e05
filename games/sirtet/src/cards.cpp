// The four cards shown over the board, one per phase but Playing, what their buttons do, and the
// confirmation that resets the best score.

#include "sirtet/screen.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "sirtet/save.hpp"
#include "sirtet/texts.hpp"
#include "element_ids.hpp"
#include "sirtet/catalog_entries.hpp"

GAMEKIT_DECLARE_CARD_IDS(ST_ID, "st");
GAMEKIT_DECLARE_HIGH_SCORE_IDS(ST_ID, "st");
ST_ID("st_final_level");
ST_ID("st_final_lines");
ST_ID("st_best");

namespace sirtet {

namespace cards = gamekit::cards;
namespace containers = qel_pieces::containers;
namespace decorate = gamekit::decorate;
using Paragraph = gamekit::chrome::Paragraph;
using decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_localization_ui::LocalizedText;
using qel_pieces::ElementId;
using qel_pieces::canvas::FontWeight;
using qel_pieces::leaves::TextAlignment;
using qel_spec::TextStyleKind;

namespace {

std::function<void()> go_to(const BoardScreen& screen, Phase phase) {
    // One card at a time: a card's way back is the phase its button names, not a trail.
    return [screen, phase] { screen.show(card_of(phase)); };
}

std::function<void()> start_new_game(const BoardScreen& screen) {
    return [screen] { on_new_game(screen); };
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("st"),
        .resume = [screen] { on_resume(screen); },
        .new_game = start_new_game(screen),
        .settings = [screen] { on_open_settings(screen); },
        .instructions = [screen] { on_open_help(screen); },
    });
}

// A figure of the game-over card: the dimmed caption over the value, bold, in `style`.
BoxedPiece final_stat(LocalizedText caption, std::int64_t value, TextStyleKind style, gamekit::Rgba colour,
                      ElementId id) {
    std::vector<BoxedPiece> parts;
    parts.push_back(
        decorate::label(std::move(caption),
                        {.kind = TextStyleKind::Label, .alignment = TextAlignment::Center, .colour = cards::kDimmed}));
    parts.push_back(decorate::text_label(
        qel_pieces::Text(count_text(value)),
        {.kind = style, .weight = FontWeight::Bold, .alignment = TextAlignment::Center, .colour = colour}));
    return Decorated(decorate::stack(containers::Axis::Vertical, 2, CrossAlignment::Center, std::move(parts)))
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece game_over_card(const BoardScreen& screen) {
    // The figures as the game ended; the card shows them until it is built again.
    auto [score, best, lines] =
        screen.read<Game>([](const Game& game) { return std::tuple(game.score, game.best, game.lines); });
    std::vector<BoxedPiece> rows;
    rows.push_back(gamekit::chrome::heading(gamekit::label_gk_game_over(), cards::kText));
    rows.push_back(final_stat(gamekit::label_gk_score(), score, TextStyleKind::Display, cards::kGold,
                              ElementId::from_static("st_final_score")));
    // Level, lines and best side by side under the score.
    std::vector<BoxedPiece> figures;
    figures.push_back(final_stat(text(key::st_level), level_for(lines), TextStyleKind::Subheading, cards::kText,
                                 ElementId::from_static("st_final_level")));
    figures.push_back(final_stat(text(key::st_lines), lines, TextStyleKind::Subheading, cards::kText,
                                 ElementId::from_static("st_final_lines")));
    figures.push_back(final_stat(gamekit::label_gk_best(), best, TextStyleKind::Subheading, cards::kText,
                                 ElementId::from_static("st_best")));
    rows.push_back(decorate::stack(containers::Axis::Horizontal, 24, CrossAlignment::Center, std::move(figures)));
    if (is_new_high_score(score, best)) {
        rows.push_back(
            Decorated(decorate::label(gamekit::label_gk_new_high_score(), {.kind = TextStyleKind::Subheading,
                                                                           .weight = FontWeight::Bold,
                                                                           .alignment = TextAlignment::Center,
                                                                           .colour = cards::kGold}))
                .element_id(ElementId::from_static("st_new_high_score"))
                .boxed());
    }
    rows.push_back(cards::button({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("st_play_again"),
                                  start_new_game(screen)}));
    rows.push_back(gamekit::chrome::close_game_button(cards::kRed, ElementId::from_static("st_quit")));
    return gamekit::chrome::card(std::move(rows), 14, ElementId::from_static("st_game_over"));
}

BoxedPiece settings_card(const BoardScreen& screen) {
    // Settings open from the pause card only, and go back to it.
    return cards::score_settings_card(
        GAMEKIT_SCORE_SETTINGS_IDS("st"), title(), screen.sounds(), screen.vibrations(),
        [screen] { on_settings_done(screen); }, [] { reset_records(); });
}

BoxedPiece help_card(const BoardScreen& screen) {
    using Kind = Paragraph::Kind;
    // Where Done leads is fixed when the card is built: back to the pause card in a game with points.
    Phase back_to = screen.read<Game>([](const Game& game) { return help_return_phase(game); });
    return cards::instructions_card({
        .id = ElementId::from_static("st_instructions_card"),
        .title = title(),
        .paragraphs = {{Kind::Body, text(key::st_help_intro)},
                       {Kind::Heading, text(key::st_help_play)},
                       {Kind::Body, text(key::st_help_play_1)},
                       {Kind::Body, text(key::st_help_play_2)},
                       {Kind::Body, text(key::st_help_play_3)},
                       {Kind::Heading, text(key::st_help_lines)},
                       {Kind::Body, text(key::st_help_lines_1)},
                       {Kind::Body, text(key::st_help_lines_2)},
                       {Kind::Heading, text(key::st_help_levels)},
                       {Kind::Body, text(key::st_help_levels_1)},
                       {Kind::Heading, gamekit::label_gk_game_over_heading()},
                       {Kind::Body, text(key::st_help_over_1)}},
        .done_id = ElementId::from_static("st_help_done"),
        .done = [screen, back_to] { on_help_done(screen, back_to); },
    });
}

}  // namespace

void new_game(const BoardScreen& screen) {
    screen.new_game();
    gamekit::remove_save(documents().save);
}

void on_resume(const BoardScreen& screen) { go_to(screen, Phase::Playing)(); }

void on_new_game(const BoardScreen& screen) { new_game(screen); }

void on_open_settings(const BoardScreen& screen) { go_to(screen, Phase::Settings)(); }

void on_open_help(const BoardScreen& screen) { go_to(screen, Phase::Instructions)(); }

void on_settings_done(const BoardScreen& screen) { go_to(screen, Phase::Paused)(); }

void on_help_done(const BoardScreen& screen, Phase back_to) { go_to(screen, back_to)(); }

std::optional<BoxedPiece> card_for_phase(const BoardScreen& screen, Phase phase) {
    switch (phase) {
        case Phase::Paused:
            return pause_card(screen);
        case Phase::Over:
            return game_over_card(screen);
        case Phase::Settings:
            return settings_card(screen);
        case Phase::Instructions:
            return help_card(screen);
        case Phase::Playing:
            break;
    }
    return std::nullopt;
}

qel_core::present::Future<> reset_best_dialog() {
    return cards::reset_high_score_confirmation([] { reset_records(); });
}

}  // namespace sirtet
