// The cards of the phases the kit's standard cards do not cover as Breakout's rules say: settings
// with the reset of the best, the instructions whose Done goes where the game stands, the level card
// and the game-over card with its figures; and the confirmation that resets the best score. The
// pause card is the kit's, with the game's ids.

#include "breakout/screen.hpp"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "breakout/documents.hpp"
#include "breakout/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "breakout/catalog_entries.hpp"

GAMEKIT_DECLARE_CARD_IDS(BK_ID, "bk");
GAMEKIT_DECLARE_HIGH_SCORE_IDS(BK_ID, "bk");
BK_ID("bk_level_complete");
BK_ID("bk_clear_score");
BK_ID("bk_next_level");
BK_ID("bk_final_level");
BK_ID("bk_best");

namespace breakout {

namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

std::function<void()> go_to(const BoardScreen& screen, Phase phase) {
    return [screen, phase] { set_phase(screen, phase); };
}

BoxedPiece settings_card(const BoardScreen& screen) {
    // Settings open from the pause card only, and go back to it.
    return cards::score_settings_card(GAMEKIT_SCORE_SETTINGS_IDS("bk"), title(), screen.sounds(), screen.vibrations(),
                                      go_to(screen, Phase::Paused), [] { reset_records(); });
}

BoxedPiece help_card(const BoardScreen& screen, std::vector<chrome::Paragraph> paragraphs) {
    // Where Done leads is fixed when the card is built: back to the pause card while a ball is in
    // flight, else straight into play.
    Phase back_to = screen.read<ScreenState>([](const ScreenState& state) { return help_done_target(state.game); });
    return cards::instructions_card({
        .id = ElementId::from_static("bk_instructions_card"),
        .title = title(),
        .paragraphs = std::move(paragraphs),
        .done_id = ElementId::from_static("bk_help_done"),
        .done = go_to(screen, back_to),
    });
}

BoxedPiece level_complete_card(const BoardScreen& screen) {
    // The level just cleared and its score, as they were when the card opened.
    auto [level, score] = screen.read<ScreenState>(
        [](const ScreenState& state) { return std::tuple(state.game.level, state.game.score); });
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(level_clear(level), cards::kGold));
    rows.push_back(card_stat(gamekit::label_gk_score(), score, cards::kText, ElementId::from_static("bk_clear_score")));
    rows.push_back(cards::button({breakout::text(key::bk_next_level), cards::kGreen,
                                  ElementId::from_static("bk_next_level"), [screen] { next_level(screen); }}));
    return chrome::card(std::move(rows), 16, ElementId::from_static("bk_level_complete"));
}

BoxedPiece game_over_card(const BoardScreen& screen) {
    // The figures as the game ended; the card shows them until it is built again.
    auto [score, best, level] = screen.read<ScreenState>(
        [](const ScreenState& state) { return std::tuple(state.game.score, state.game.best, state.game.level); });
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_game_over(), cards::kText));
    rows.push_back(card_stat(gamekit::label_gk_score(), score, cards::kGold, ElementId::from_static("bk_final_score")));
    std::vector<BoxedPiece> pair;
    pair.push_back(card_stat(breakout::text(key::bk_level_caption), level, cards::kText,
                             ElementId::from_static("bk_final_level")));
    pair.push_back(card_stat(gamekit::label_gk_best(), best, cards::kText, ElementId::from_static("bk_best")));
    rows.push_back(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 24,
                                            qel_core::layout::CrossAlignment::Center, std::move(pair)));
    if (new_high_score_line(score, best)) {
        rows.push_back(Decorated(gamekit::decorate::label(gamekit::label_gk_new_high_score(),
                                                          {.kind = qel_spec::TextStyleKind::Subheading,
                                                           .weight = qel_draw::canvas::FontWeight::Bold,
                                                           .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                           .colour = cards::kGold}))
                           .element_id(ElementId::from_static("bk_new_high_score"))
                           .boxed());
    }
    rows.push_back(cards::button({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("bk_play_again"),
                                  [screen] { new_game(screen); }}));
    rows.push_back(chrome::close_game_button(cards::kRed, ElementId::from_static("bk_quit")));
    return chrome::card(std::move(rows), 14, ElementId::from_static("bk_game_over"));
}

}  // namespace

BoxedPiece card_stat(qel_localization_ui::LocalizedText caption, std::int64_t value, gamekit::Rgba colour,
                     ElementId id) {
    return chrome::result_value(std::move(caption), std::to_string(value), colour, std::move(id));
}

bool new_high_score_line(std::int64_t score, std::int64_t best) { return score > 0 && score >= best; }

std::optional<BoxedPiece> card_for_phase(const BoardScreen& screen, Phase phase) {
    switch (phase) {
        case Phase::LevelComplete:
            return level_complete_card(screen);
        case Phase::GameOver:
            return game_over_card(screen);
        case Phase::Settings:
            return settings_card(screen);
        case Phase::Instructions:
            return help_card(screen, help_paragraphs());
        case Phase::Paused:
        case Phase::Playing:
            break;
    }
    return std::nullopt;
}

qel_core::present::Future<> confirm_reset_best() {
    return cards::reset_high_score_confirmation([] { reset_records(); });
}

}  // namespace breakout
