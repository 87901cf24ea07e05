// The page: the documents read at open, the hooks through which the kit saves and pauses the match,
// the board canvas and its input, the top bar, disc counts, status and selection lines, and the cards.

#include "flipside/screen.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "flipside/catalog_entries.hpp"
#include "flipside/documents.hpp"
#include "flipside/draw.hpp"
#include "flipside/texts.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/cursor_board.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"

FS_ID("fs_pause");
FS_ID("fs_black_score");
FS_ID("fs_white_score");
FS_ID("fs_status");
FS_ID("fs_board");
FS_ID("fs_selection");
FS_ID("fs_pause_menu");
FS_ID("fs_resume");
FS_ID("fs_new_game");
FS_ID("fs_settings");
FS_ID("fs_instructions");
FS_ID("fs_quit");
FS_ID("fs_new_card");
FS_ID("fs_mode");
FS_ID("fs_difficulty");
FS_ID("fs_start");
FS_ID("fs_cancel");
FS_ID("fs_settings_card");
FS_ID("fs_sounds");
FS_ID("fs_vibrations");
FS_ID("fs_done");
FS_ID("fs_help");
FS_ID("fs_help_done");
FS_ID("fs_result");
FS_ID("fs_result_score");
FS_ID("fs_play_again");
FS_ID("fs_result_quit");

namespace flipside {

namespace canvas = qel_pieces::canvas;
namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using StatePtr = std::shared_ptr<ScreenState>;

namespace {

// The result pill of a win: slate for Black, cream for White (which takes the pill's dark text).
constexpr gamekit::Rgba kBlackWinsPill{60.0 / 255.0, 70.0 / 255.0, 86.0 / 255.0, 1.0};
constexpr gamekit::Rgba kWhiteWinsPill{238.0 / 255.0, 229.0 / 255.0, 207.0 / 255.0, 1.0};

std::string selection_value(const ScreenState& state) {
    state.redraw.track();
    return selection_description(state.game.borrow()->board, state.selection);
}

BoxedPiece board(const StatePtr& state) {
    canvas::Canvas piece;
    piece.draw = [state](canvas::Painter& painter, double width, double height) {
        state->redraw.track();
        BoardView view{
            .previous_black = state->previous_black,
            .flipped = state->flipped,
            .show_selection = true,
            .selection = state->selection,
            .anim_time = state->anim_time,
            .last_move = state->last_move,
            .show_hints = true,
        };
        state->canvas_width = width;
        state->canvas_height = height;
        draw_board(painter, state->game.borrow()->board, view, width, height);
    };
    return gamekit::cursor::board_piece({
        .canvas = std::move(piece),
        .active = state->board_active,
        .label = text(key::fs_board_a11y),
        .value = [state] { return selection_value(*state); },
        .id = ElementId::from_static("fs_board"),
        .tap = [state](double x, double y) { tap(*state, x, y); },
        .key = [state](const qel_core::event::Key& pressed) { on_key(*state, pressed); },
    });
}

BoxedPiece dynamic_label(qel_pieces::Text shown, qel_spec::TextStyleKind kind, gamekit::Rgba colour) {
    return gamekit::decorate::text_label(
        std::move(shown),
        {.kind = kind, .alignment = qel_pieces::leaves::TextAlignment::Center, .colour = colour, .wrap = true});
}

BoxedPiece score_cell(const StatePtr& state, bool black, ElementId id) {
    return Decorated(chrome::status_cell(
                         text(black ? key::fs_black : key::fs_white),
                         [state, black] {
                             state->redraw.track();
                             const Board& board = state->game.borrow()->board;
                             return count_text(black ? board.black : board.white);
                         },
                         gamekit::Rgba{1, 1, 1, 1}, std::move(id)))
        .min_width(72)
        .boxed();
}

BoxedPiece status_area(const StatePtr& state) {
    std::vector<BoxedPiece> cells;
    cells.push_back(score_cell(state, true, ElementId::from_static("fs_black_score")));
    cells.push_back(score_cell(state, false, ElementId::from_static("fs_white_score")));
    std::vector<BoxedPiece> column;
    column.push_back(chrome::status_row(std::move(cells)));
    column.push_back(Decorated(dynamic_label(qel_pieces::Text::dynamic([state] {
                                                 state->redraw.track();
                                                 return status_text(*state->game.borrow(), state->passed);
                                             }),
                                             qel_spec::TextStyleKind::Body, gamekit::Rgba{1, 1, 1, 0.85}))
                         .element_id(ElementId::from_static("fs_status"))
                         .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 6, qel_core::layout::CrossAlignment::Center,
                                    std::move(column));
}

// The selected square's description, and the hint under it.
BoxedPiece bottom(const StatePtr& state) {
    std::vector<BoxedPiece> column;
    column.push_back(Decorated(dynamic_label(qel_pieces::Text::dynamic([state] { return selection_value(*state); }),
                                             qel_spec::TextStyleKind::Label, gamekit::Rgba{1, 1, 1, 0.85}))
                         .element_id(ElementId::from_static("fs_selection"))
                         .boxed());
    column.push_back(
        gamekit::decorate::label(text(key::fs_board_hint), {.kind = qel_spec::TextStyleKind::Label,
                                                            .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                            .colour = gamekit::Rgba{1, 1, 1, 0.55},
                                                            .wrap = true}));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 4,
                                              qel_core::layout::CrossAlignment::Center, std::move(column)))
        .padding(12, 12, 12, 12)
        .boxed();
}

BoxedPiece picker(qel_reactive::Signal<std::optional<std::uint64_t>> selection, std::vector<LocalizedText> names) {
    qel_pieces::inputs::PickerOptions options;
    for (std::size_t i = 0; i < names.size(); ++i) {
        options.emplace_back(i, qel_pieces::text_from_localized(std::move(names[i])));
    }
    qel_pieces::inputs::Picker piece;
    piece.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    piece.selection = std::move(selection);
    return qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(piece), parent);
    });
}

std::vector<LocalizedText> level_names() {
    return {gamekit::label_gk_easy(), gamekit::label_gk_medium(), gamekit::label_gk_hard()};
}

BoxedPiece body_label(LocalizedText shown) {
    return gamekit::decorate::label(std::move(shown), {.kind = qel_spec::TextStyleKind::Body,
                                                       .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                       .colour = gamekit::Rgba{1, 1, 1, 0.85},
                                                       .wrap = true});
}

// "Computer difficulty" over the picker of the three levels, bound both ways to `chosen`.
BoxedPiece difficulty_row(qel_reactive::Signal<std::optional<std::uint64_t>> chosen) {
    std::vector<BoxedPiece> parts;
    parts.push_back(body_label(gamekit::label_gk_difficulty()));
    parts.push_back(Decorated(picker(std::move(chosen), level_names()))
                        .element_id(ElementId::from_static("fs_difficulty"))
                        .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 8, qel_core::layout::CrossAlignment::Center,
                                    std::move(parts));
}

BoxedPiece new_game_card(const StatePtr& state) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_new_game(), cards::kText));
    rows.push_back(body_label(text(key::fs_mode)));
    rows.push_back(Decorated(picker(state->chosen_mode, {text(key::fs_solo), gamekit::label_gk_two_players()}))
                       .element_id(ElementId::from_static("fs_mode"))
                       .boxed());
    rows.push_back(difficulty_row(state->chosen_difficulty));
    rows.push_back(cards::button({.title = text(key::fs_start),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_start"),
                                  .action = [state] {
                                      std::uint64_t mode = state->chosen_mode.get_untracked().value_or(kSolo);
                                      std::uint64_t level = state->chosen_difficulty.get_untracked().value_or(kMedium);
                                      new_game(*state, mode > kTwoPlayers ? kSolo : mode,
                                               level > kHard ? kMedium : level);
                                  }}));
    rows.push_back(cards::button({.title = gamekit::label_gk_cancel(),
                                  .fill = cards::kSlate,
                                  .id = ElementId::from_static("fs_cancel"),
                                  .action = [state] { close_card(*state); }}));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_new_card"));
}

// The difficulty of the game in progress: a change applies to it at once.
BoxedPiece live_difficulty_row(const StatePtr& state) {
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen(
        std::optional<std::uint64_t>(state->difficulty.get_untracked()));
    qel_reactive::Effect apply([state, chosen] {
        std::optional<std::uint64_t> value = chosen.get();
        if (!value || *value > kHard) return;
        qel_reactive::untrack([&] {
            if (state->difficulty.get_untracked() != *value) state->difficulty.set(*value);
        });
    });
    return difficulty_row(chosen);
}

BoxedPiece settings_card(const StatePtr& state) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), cards::kText));
    // Decided when the card opens: a game for two players has no computer to tune.
    if (state->game.borrow()->mode == kSolo) rows.push_back(live_difficulty_row(state));
    rows.push_back(cards::switch_row(gamekit::label_gk_sounds(), state->sounds, ElementId::from_static("fs_sounds")));
    rows.push_back(
        cards::switch_row(gamekit::label_gk_vibrations(), state->vibrations, ElementId::from_static("fs_vibrations")));
    rows.push_back(cards::button({.title = gamekit::label_gk_done(),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_done"),
                                  .action = [state] { close_card(*state); }}));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_settings_card"));
}

BoxedPiece result_card(const StatePtr& state) {
    Board board = state->game.borrow()->board;
    std::uint32_t black = Board::count(board.black);
    std::uint32_t white = Board::count(board.white);
    LocalizedText outcome = text(black > white   ? key::fs_black_wins
                                 : white > black ? key::fs_white_wins
                                                 : key::fs_draw);
    // A draw is a plain heading; a win sits on the winner's pill.
    std::optional<gamekit::Rgba> colour;
    if (black > white) colour = kBlackWinsPill;
    if (white > black) colour = kWhiteWinsPill;
    std::vector<BoxedPiece> rows;
    rows.push_back(gamekit::multiplayer::status_pill(std::move(outcome), colour));
    rows.push_back(
        Decorated(body_label(final_score(board))).element_id(ElementId::from_static("fs_result_score")).boxed());
    // New Game opens the chooser, whose Cancel comes back here.
    rows.push_back(cards::button({.title = gamekit::label_gk_new_game(),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_play_again"),
                                  .action = [state] { show_card(*state, Card::NewGame); }}));
    rows.push_back(chrome::close_game_button(cards::kSlate, ElementId::from_static("fs_result_quit")));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_result"));
}

std::optional<BoxedPiece> card_for(const StatePtr& state, Card card) {
    switch (card) {
        case Card::Pause:
            return cards::pause_card({
                .ids = {.card = ElementId::from_static("fs_pause_menu"),
                        .resume = ElementId::from_static("fs_resume"),
                        .new_game = ElementId::from_static("fs_new_game"),
                        .settings = ElementId::from_static("fs_settings"),
                        .instructions = ElementId::from_static("fs_instructions"),
                        .quit = ElementId::from_static("fs_quit")},
                .resume = [state] { resume(*state); },
                .new_game = [state] { show_card(*state, Card::NewGame); },
                .settings = [state] { show_card(*state, Card::Settings); },
                .instructions = [state] { show_card(*state, Card::Help); },
            });
        case Card::NewGame:
            return new_game_card(state);
        case Card::Settings:
            return settings_card(state);
        case Card::Help:
            return cards::instructions_card({
                .id = ElementId::from_static("fs_help"),
                .title = title(),
                .paragraphs = {{chrome::Paragraph::Kind::Body, text(key::fs_help_rules)},
                               {chrome::Paragraph::Kind::Body, text(key::fs_help_pass)},
                               {chrome::Paragraph::Kind::Body, text(key::fs_help_solo)},
                               {chrome::Paragraph::Kind::Body, text(key::fs_help_keys)}},
                .done_id = ElementId::from_static("fs_help_done"),
                .done = [state] { close_card(*state); },
            });
        case Card::Result:
            return result_card(state);
        case Card::None:
            break;
    }
    return std::nullopt;
}

BoxedPiece page(const StatePtr& state) {
    gamekit::screen::Page parts;
    parts.background = kBackground;
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("fs_pause"), [state] { pause(*state); });
    parts.content.push_back(chrome::game_screen(std::move(top), status_area(state), board(state), bottom(state)));
    parts.wants_frames = [state] { return wants_ticks(*state); };
    parts.on_frame = [state](const qel_core::frame::FrameTick& frame) {
        return tick(*state, frame.delta.as_seconds());
    };
    gamekit::screen::set_cards(parts, state->card, [state](Card card) { return card_for(state, card); });
    parts.board_focus = state->board_active;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen(std::optional<std::uint64_t> players) {
    static constexpr std::array<std::string_view, 1> kOwnSounds = {kPlaceSound};
    gamekit::preload_sounds(kOwnSounds);
    Opening opened = open_documents(players);
    StatePtr state =
        make_state(opened.game, opened.shell.sounds, opened.shell.vibrations, opened.difficulty, opened.count_given);
    gamekit::register_save_hook(kSaveKey, state, [](const ScreenState& shown) { return *shown.game.borrow(); });
    gamekit::register_pause_hook(kSaveKey, gamekit::hook_of([state] { pause(*state); }));
    // Stored at once (the instructions then count as shown) and again with every change of a
    // switch or of the difficulty, which the game in progress takes at once.
    qel_reactive::Effect keep_stored(
        [state, sounds = state->sounds, vibrations = state->vibrations, difficulty = state->difficulty] {
            Settings settings;
            settings.shell.sounds = sounds.get();
            settings.shell.vibrations = vibrations.get();
            settings.shell.instructions_shown = true;
            settings.difficulty = difficulty.get();
            qel_reactive::untrack([&] {
                state->game.borrow_mut()->difficulty = *settings.difficulty;
                gamekit::store(kSettingsKey, settings);
            });
        });
    if (!opened.settings_stored || !opened.shell.instructions_shown) {
        state->card.open(Card::Help);
        state->board_active.set(false);
    }
    return page(state);
}

BoxedPiece home_tile() {
    Board demo = demo_board();
    return Decorated(gamekit::decorate::canvas_of([demo](canvas::Painter& painter, double width, double height) {
               draw_home_tile(painter, demo, width, height);
           }))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace flipside
