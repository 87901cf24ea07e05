// The five cards shown over the board, what their buttons do, and the confirmation that resets the
// best score.

#include "blockblast/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "blockblast/draw.hpp"
#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/texts.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "element_ids.hpp"
#include "blockblast/catalog_entries.hpp"

GAMEKIT_DECLARE_CARD_IDS(BB_ID, "bb");
GAMEKIT_DECLARE_HIGH_SCORE_IDS(BB_ID, "bb");
GAMEKIT_DECLARE_DIFFICULTY_IDS(BB_ID, "bb");
BB_ID("bb_final_best");

namespace blockblast {

namespace cards = gamekit::cards;
using Paragraph = gamekit::chrome::Paragraph;
using qel_pieces::ElementId;

namespace {

// A button's action on the page.
std::function<void()> bound(const BoardScreen& screen, void (*action)(const BoardScreen&)) {
    return [screen, action] { action(screen); };
}

template <class Read>
decltype(auto) read(const BoardScreen& screen, Read&& read) {
    return screen.read<Screen>([&](const Screen& shown) { return read(shown.board); });
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("bb"),
        .resume = bound(screen, close_overlay),
        .new_game = bound(screen, open_difficulty),
        .settings = bound(screen, open_settings),
        .instructions = bound(screen, open_instructions),
    });
}

BoxedPiece game_over_card(const BoardScreen& screen) {
    // The figures as the game ended, read once: the card shows them until it is built again.
    struct Figures {
        std::int64_t score = 0;
        std::int64_t best = 0;
        Difficulty difficulty = Difficulty::Normal;
    };
    const auto [score, best, difficulty] = read(screen, [](const BoardView& view) {
        return Figures{view.game.score, view.game.best, view.game.difficulty};
    });
    cards::ResultCard parts{.id = ElementId::from_static("bb_game_over")};
    parts.subtitle = difficulty_name(difficulty);
    parts.message = text(key::bb_no_moves);
    parts.results.push_back(
        {gamekit::label_gk_score(), std::to_string(score), cards::kGold, ElementId::from_static("bb_final_score")});
    parts.results.push_back(
        {gamekit::label_gk_best(), std::to_string(best), cards::kText, ElementId::from_static("bb_final_best")});
    if (is_new_best(score, best)) {
        parts.record = cards::Record{gamekit::label_gk_new_high_score(), ElementId::from_static("bb_new_high_score")};
    }
    parts.buttons.push_back({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("bb_play_again"),
                             bound(screen, open_difficulty)});
    parts.buttons.push_back(cards::close_game_button(ElementId::from_static("bb_quit")));
    return cards::game_over_card(std::move(parts));
}

cards::DifficultyOption option(const BoardScreen& screen, Difficulty difficulty, ElementId id) {
    return {
        .name = difficulty_name(difficulty),
        .detail = difficulty_detail(difficulty),
        .colour = difficulty_colour(difficulty),
        .id = std::move(id),
        .choose = [screen, difficulty] { on_difficulty_tap(screen, difficulty); },
    };
}

BoxedPiece difficulty_picker(const BoardScreen& screen) {
    const Difficulty current = read(screen, [](const BoardView& view) { return view.game.difficulty; });
    cards::DifficultyCard parts{
        .id = ElementId::from_static("bb_difficulty_picker"),
        .title = text(key::bb_choose_difficulty),
        .current = static_cast<std::size_t>(current),
        .cancel_id = ElementId::from_static("bb_cancel"),
        .cancel = bound(screen, back_from_difficulty),
    };
    parts.options.push_back(option(screen, Difficulty::Easy, ElementId::from_static("bb_diff_easy")));
    parts.options.push_back(option(screen, Difficulty::Normal, ElementId::from_static("bb_diff_normal")));
    parts.options.push_back(option(screen, Difficulty::Hard, ElementId::from_static("bb_diff_hard")));
    return cards::difficulty_card(std::move(parts));
}

BoxedPiece settings_card(const BoardScreen& screen) {
    // Settings open from the pause card only, and go back to it.
    return cards::score_settings_card(GAMEKIT_SCORE_SETTINGS_IDS("bb"), title(), screen.sounds(), screen.vibrations(),
                                      bound(screen, open_pause), [] { reset_records(); });
}

BoxedPiece instructions_card(const BoardScreen& screen) {
    // Where Done leads is fixed when the card is built: back to the pause card in a running game
    // with points, else straight into play.
    const Overlay back_to = read(screen, [](const BoardView& view) {
        return view.game.score > 0 && !view.game.game_over ? Overlay::Pause : Overlay::None;
    });
    return cards::instructions_card({
        .id = ElementId::from_static("bb_instructions_card"),
        .title = title(),
        .paragraphs = help_paragraphs(),
        .done_id = ElementId::from_static("bb_help_done"),
        .done = [screen, back_to] { go_to_overlay(screen, back_to); },
    });
}

}  // namespace

std::vector<Paragraph> help_paragraphs() {
    using Kind = Paragraph::Kind;
    return {{Kind::Body, text(key::bb_help_intro)},        {Kind::Heading, text(key::bb_help_play)},
            {Kind::Body, text(key::bb_help_play_1)},       {Kind::Body, text(key::bb_help_play_2)},
            {Kind::Body, text(key::bb_help_play_3)},       {Kind::Heading, text(key::bb_help_score)},
            {Kind::Body, text(key::bb_help_score_1)},      {Kind::Body, text(key::bb_help_score_2)},
            {Kind::Body, text(key::bb_help_score_3)},      {Kind::Heading, text(key::bb_help_difficulty)},
            {Kind::Body, text(key::bb_help_difficulty_1)}, {Kind::Heading, gamekit::label_gk_game_over_heading()},
            {Kind::Body, text(key::bb_help_over_1)}};
}

void close_overlay(const BoardScreen& screen) { screen.show(board_card(Overlay::None)); }
void open_pause(const BoardScreen& screen) { screen.show(board_card(Overlay::Pause)); }
void open_settings(const BoardScreen& screen) { screen.show(board_card(Overlay::Settings)); }
void open_instructions(const BoardScreen& screen) { screen.show(board_card(Overlay::Instructions)); }
void open_difficulty(const BoardScreen& screen) { screen.open(board_card(Overlay::DifficultyPicker)); }
void back_from_difficulty(const BoardScreen& screen) { screen.back(); }
void go_to_overlay(const BoardScreen& screen, Overlay overlay) { screen.show(board_card(overlay)); }
void on_difficulty_tap(const BoardScreen& screen, Difficulty difficulty) { new_game_action(screen, difficulty); }

BoardCard board_card(Overlay overlay) {
    switch (overlay) {
        case Overlay::None:
            return BoardCard::None;
        case Overlay::Pause:
            return BoardCard::Paused;
        case Overlay::GameOver:
            return BoardCard::GameOver;
        case Overlay::DifficultyPicker:
            return BoardCard::Difficulty;
        case Overlay::Settings:
            return BoardCard::Settings;
        case Overlay::Instructions:
            return BoardCard::Help;
    }
    return BoardCard::None;
}

Overlay overlay_of(BoardCard card) {
    switch (card) {
        case BoardCard::Paused:
            return Overlay::Pause;
        case BoardCard::GameOver:
            return Overlay::GameOver;
        case BoardCard::Difficulty:
            return Overlay::DifficultyPicker;
        case BoardCard::Settings:
            return Overlay::Settings;
        case BoardCard::Help:
            return Overlay::Instructions;
        default:
            break;
    }
    return Overlay::None;
}

std::optional<BoxedPiece> card_for_overlay(const BoardScreen& screen, Overlay overlay) {
    switch (overlay) {
        case Overlay::Pause:
            return pause_card(screen);
        case Overlay::GameOver:
            return game_over_card(screen);
        case Overlay::DifficultyPicker:
            return difficulty_picker(screen);
        case Overlay::Settings:
            return settings_card(screen);
        case Overlay::Instructions:
            return instructions_card(screen);
        default:
            break;
    }
    return std::nullopt;
}

qel_core::present::Future<> reset_best_dialog() {
    return cards::reset_high_score_confirmation([] { reset_records(); });
}

}  // namespace blockblast
