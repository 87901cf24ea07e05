// The four cards shown over the board, one per phase but Playing, what their buttons do, and the
// confirmation that resets the best score.

#include "sirtet/screen.hpp"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "sirtet/save.hpp"
#include "sirtet/texts.hpp"
#include "element_ids.hpp"
#include "sirtet/catalog_entries.hpp"

ST_ID("st_pause_menu");
ST_ID("st_resume");
ST_ID("st_new_game");
ST_ID("st_settings");
ST_ID("st_instructions");
ST_ID("st_quit");
ST_ID("st_game_over");
ST_ID("st_final_score");
ST_ID("st_final_level");
ST_ID("st_final_lines");
ST_ID("st_best");
ST_ID("st_new_high_score");
ST_ID("st_play_again");
ST_ID("st_settings_card");
ST_ID("st_sounds");
ST_ID("st_vibrations");
ST_ID("st_reset_high_score");
ST_ID("st_done");
ST_ID("st_instructions_card");
ST_ID("st_help_done");

namespace sirtet {

namespace cards = gamekit::cards;
using Paragraph = gamekit::chrome::Paragraph;
using qel_pieces::ElementId;
using ScreenRef = std::shared_ptr<Screen>;

namespace {

std::function<void()> go_to(const ScreenRef& screen, Phase phase) {
    return [screen, phase] { set_phase(*screen, phase); };
}

std::function<void()> start_new_game(const ScreenRef& screen) {
    return [screen] { new_game(*screen); };
}

BoxedPiece pause_card(const ScreenRef& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("st"),
        .resume = go_to(screen, Phase::Playing),
        .new_game = start_new_game(screen),
        .settings = go_to(screen, Phase::Settings),
        .instructions = go_to(screen, Phase::Instructions),
    });
}

BoxedPiece game_over_card(const ScreenRef& screen) {
    // The figures as the game ended; the card shows them until it is built again.
    auto [score, best, lines] = [&] {
        auto game = screen->game.borrow();
        return std::tuple(game->score, game->best, game->lines);
    }();
    cards::ResultCard parts{.id = ElementId::from_static("st_game_over")};
    parts.results.push_back(
        {gamekit::label_gk_score(), count_text(score), cards::kGold, ElementId::from_static("st_final_score")});
    parts.results.push_back(
        {text(key::st_level), count_text(level_for(lines)), cards::kText, ElementId::from_static("st_final_level")});
    parts.results.push_back(
        {text(key::st_lines), count_text(lines), cards::kText, ElementId::from_static("st_final_lines")});
    parts.results.push_back(
        {gamekit::label_gk_best(), count_text(best), cards::kText, ElementId::from_static("st_best")});
    if (is_new_high_score(score, best)) {
        parts.record = cards::Record{gamekit::label_gk_new_high_score(), ElementId::from_static("st_new_high_score")};
    }
    parts.buttons.push_back({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("st_play_again"),
                             start_new_game(screen)});
    parts.buttons.push_back(cards::close_game_button(ElementId::from_static("st_quit")));
    return cards::game_over_card(std::move(parts));
}

BoxedPiece settings_card(const ScreenRef& screen) {
    // Settings open from the pause card only, and go back to it.
    return cards::score_settings_card(GAMEKIT_SCORE_SETTINGS_IDS("st"), title(), screen->sounds, screen->vibrations,
                                      go_to(screen, Phase::Paused), [] { reset_records(); });
}

BoxedPiece help_card(const ScreenRef& screen) {
    using Kind = Paragraph::Kind;
    // Where Done leads is fixed when the card is built: back to the pause card in a game with points.
    Phase back_to = help_return_phase(*screen->game.borrow());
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
        .done = go_to(screen, back_to),
    });
}

}  // namespace

std::optional<BoxedPiece> card_for_phase(const ScreenRef& screen, Phase phase) {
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
