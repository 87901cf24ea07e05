// The page: restoring the puzzle, the settings and the records, the hooks through which the kit
// saves, pauses and resets it, the board's input and frames, and the pieces of the screen.

#include "pipes/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "pipes/draw.hpp"
#include "pipes/shipped_assets.hpp"
#include "pipes/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

PP_ID("pp_pause");
PP_ID("pp_moves");
PP_ID("pp_connected");
PP_ID("pp_status");
PP_ID("pp_board");
PP_ID("pp_selection");
PP_ID("pp_lock_mode");

namespace pipes {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace containers = qel_pieces::containers;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using Rgba = qel_pieces::canvas::Rgba;

namespace {

constexpr Rgba kBackground{12.0 / 255.0, 32.0 / 255.0, 43.0 / 255.0, 1.0};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr double kPadding = 8;

BoxedPiece board_canvas(const StatePtr& state) {
    canvas::Canvas piece;
    piece.draw = [state](canvas::Painter& painter, double width, double height) {
        state->redraw.track();
        state->canvas_width = width;
        state->canvas_height = height;
        auto play = state->play.borrow();
        BoardView view{.show_selection = true, .selected = play->selection, .turn = play->turn};
        if (play->turn) view.turn_elapsed = play->turn->elapsed;
        view.solved_elapsed = play->solved_time;
        draw_board(painter, play->board, play->flood, view, width, height);
    };
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {},
        [state](const qel_core::NativeEvent& event) {
            qel_reactive::untrack([&] {
                if (event.kind == qel_core::EventKind::Tap) {
                    const auto* point = event.as<qel_core::event::Point>();
                    if (point) state->tap(point->x, point->y);
                } else if (event.kind == qel_core::EventKind::Key) {
                    const auto* key = event.as<qel_core::event::Key>();
                    if (!key || key->phase == qel_core::event::KeyPhase::Released) return;
                    std::optional<qel_spec::Key> named = qel_spec::Key::from_name(key->name);
                    if (named) state->on_key(*named);
                }
            });
        },
        state->board_focus);
    return Decorated(std::move(board))
        .accessibility_label(text("pp_board_a11y"))
        .element_id(ElementId::from_static("pp_board"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece dynamic_label(const StatePtr& state, std::function<std::string(const ScreenState&)> read,
                         qel_spec::TextStyleKind kind, ElementId id) {
    qel_pieces::Text value = qel_pieces::Text::dynamic([state, read = std::move(read)] {
        state->redraw.track();
        return read(*state);
    });
    return Decorated(
               gamekit::decorate::text_label(std::move(value), {.kind = kind,
                                                                .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                                .colour = kSoftWhite,
                                                                .wrap = true}))
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece status_area(const StatePtr& state) {
    std::vector<BoxedPiece> cells;
    cells.push_back(Decorated(chrome::status_cell(
                                  text("pp_moves"),
                                  [state] {
                                      state->redraw.track();
                                      return moves_text(state->play.borrow()->board);
                                  },
                                  kWhite, ElementId::from_static("pp_moves")))
                        .min_width(96)
                        .boxed());
    cells.push_back(Decorated(chrome::status_cell(
                                  text("pp_connected"),
                                  [state] {
                                      state->redraw.track();
                                      auto play = state->play.borrow();
                                      return connected_text(play->board, play->flood);
                                  },
                                  kTurquoise, ElementId::from_static("pp_connected")))
                        .min_width(96)
                        .boxed());
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::status_row(std::move(cells)));
    parts.push_back(dynamic_label(
        state, [](const ScreenState& s) { return qel_localization_ui::resolve(status_text(s.play.borrow()->flood)); },
        qel_spec::TextStyleKind::Body, ElementId::from_static("pp_status")));
    return gamekit::decorate::stack(containers::Axis::Vertical, 6, CrossAlignment::Center, std::move(parts));
}

BoxedPiece lock_toggle(const StatePtr& state) {
    qel_reactive::Signal<bool> value = state->lock_mode;
    BoxedPiece toggle = qel_pieces::make_piece([value](const NodeId& parent) {
        return qel_pieces::leaves::mount_toggle(qel_pieces::leaves::Toggle{value, qel_pieces::Source<bool>(true)},
                                                parent);
    });
    return Decorated(std::move(toggle))
        .accessibility_label(text("pp_lock_mode"))
        .element_id(ElementId::from_static("pp_lock_mode"))
        .boxed();
}

BoxedPiece info_panel(const StatePtr& state) {
    std::vector<BoxedPiece> row;
    row.push_back(
        gamekit::decorate::label(text("pp_lock_mode"), {.kind = qel_spec::TextStyleKind::Body, .colour = kSoftWhite}));
    row.push_back(lock_toggle(state));
    BoxedPiece lock_row =
        Decorated(gamekit::decorate::stack(containers::Axis::Horizontal, 10, CrossAlignment::Center, std::move(row)))
            .padding(kPadding, kPadding, kPadding, kPadding)
            .frame(200, std::nullopt)
            .boxed();
    std::vector<BoxedPiece> parts;
    parts.push_back(dynamic_label(
        state,
        [](const ScreenState& s) {
            auto play = s.play.borrow();
            return selection_text(play->board, play->selection);
        },
        qel_spec::TextStyleKind::Label, ElementId::from_static("pp_selection")));
    parts.push_back(std::move(lock_row));
    return Decorated(gamekit::decorate::stack(containers::Axis::Vertical, 4, CrossAlignment::Center, std::move(parts)))
        .padding(kPadding, kPadding, kPadding, kPadding)
        .boxed();
}

BoxedPiece page(const StatePtr& state) {
    gamekit::screen::Page parts;
    parts.background = kBackground;
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("pp_pause"), [state] { state->pause(); });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_area(state), board_canvas(state), info_panel(state)));
    parts.wants_frames = [state] {
        state->redraw.track();
        (void)state->overlay.get();
        return state->needs_frames();
    };
    parts.on_frame = [state](const qel_core::frame::FrameTick& tick) {
        state->step(tick.delta.as_seconds());
        return !state->needs_frames();
    };
    gamekit::screen::set_cards(parts, state->overlay,
                               [state](Overlay overlay) { return overlay_card(state, overlay); });
    parts.board_focus = state->board_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

// --- the round --------------------------------------------------------------------------------------

void ScreenState::play_sound(const gamekit::SoundEffect& sound) const {
    gamekit::play_sound(sounds.get_untracked(), vibrations.get_untracked(), sound);
}

namespace {

// The sounds of what a tile did, the records stored on the solving turn, and the board drawn again.
void follow_up(ScreenState& state, TileAction action) {
    switch (action) {
        case TileAction::Ignored:
            return;
        case TileAction::Refused:
            state.play_sound(gamekit::SOUND_WARNING);
            return;
        case TileAction::LockChanged:
            state.play_sound(gamekit::SOUND_TICK);
            break;
        case TileAction::Turned:
            state.play_sound(SOUND_TURN);
            break;
        case TileAction::Solved:
            state.play_sound(SOUND_TURN);
            state.play_sound(gamekit::SOUND_SUCCESS);
            gamekit::store(kRecordsKey, *state.records.borrow());
            break;
    }
    state.redraw.notify();
}

}  // namespace

void ScreenState::act_on_tile(std::uint64_t tile, bool lock) {
    if (overlay.showing()) return;
    TileAction action = TileAction::Ignored;
    {
        auto round = play.borrow_mut();
        auto best = records.borrow_mut();
        action = round->act_on_tile(tile, lock, *best);
    }
    follow_up(*this, action);
}

void ScreenState::tap(double x, double y) {
    std::optional<TileAction> action;
    {
        auto round = play.borrow_mut();
        auto best = records.borrow_mut();
        action = on_board_tap(*round, overlay.get_untracked(), canvas_width, canvas_height, x, y,
                              lock_mode.get_untracked(), *best);
    }
    if (!action) return;
    follow_up(*this, *action);
    // The selection moved to the tapped tile even when it refused to turn.
    redraw.notify();
}

void ScreenState::on_key(const qel_spec::Key& key) {
    KeyResult result;
    {
        auto round = play.borrow_mut();
        auto best = records.borrow_mut();
        result = pipes::on_key(*round, overlay.get_untracked(), key, *best);
    }
    switch (result.kind) {
        case KeyResult::Kind::Ignored:
            return;
        case KeyResult::Kind::Resume:
            resume();
            return;
        case KeyResult::Kind::Pause:
            pause();
            break;
        case KeyResult::Kind::Acted:
            follow_up(*this, result.action);
            break;
        case KeyResult::Kind::Moved:
            break;
    }
    if (result.redraw) redraw.notify();
}

void ScreenState::step(double dt) {
    if (overlay.showing()) return;
    StepResult result = play.borrow_mut()->step(dt);
    if (result.redraw) redraw.notify();
    if (result.show_result) {
        overlay.open(Overlay::Result);
        board_focus.set(false);
        play_sound(gamekit::SOUND_SELECT);
    }
}

bool ScreenState::needs_frames() const { return play.borrow()->needs_frames(overlay.get_untracked()); }

void ScreenState::pause() {
    if (overlay.showing()) return;
    overlay.open(Overlay::Paused);
    board_focus.set(false);
    play_sound(gamekit::SOUND_SELECT);
}

void ScreenState::new_game() {
    std::uint64_t size = size_choice.get_untracked().value_or(play.borrow()->board.size);
    if (!size_index(size)) size = SIZES[0];
    begin_board(Board::create(size, gamekit::seed()));
}

void ScreenState::restart() {
    Board board = [&] {
        auto round = play.borrow();
        return Board::create(round->board.size, round->board.seed);
    }();
    begin_board(std::move(board));
}

void ScreenState::begin_board(Board board) {
    *play.borrow_mut() = Play::begin(std::move(board));
    lock_mode.set(false);
    refresh_flood();
    overlay.close();
    board_focus.set(true);
    play_sound(gamekit::SOUND_SELECT);
    play_sound(gamekit::SOUND_START);
}

void ScreenState::refresh_flood() {
    play.borrow_mut()->refresh_flood();
    redraw.notify();
}

void ScreenState::clear_records() {
    *records.borrow_mut() = Records{};
    redraw.notify();
}

void ScreenState::open_overlay(Overlay card) {
    overlay.open(card);
    board_focus.set(card == Overlay::None);
    play_sound(gamekit::SOUND_SELECT);
}

void ScreenState::close_overlay() {
    overlay.back();
    board_focus.set(!overlay.showing());
    play_sound(gamekit::SOUND_SELECT);
}

void ScreenState::resume() {
    overlay.close();
    board_focus.set(true);
    play_sound(gamekit::SOUND_SELECT);
}

void ScreenState::store_settings() const {
    Settings settings{.shell = {.sounds = sounds.get_untracked(),
                                .vibrations = vibrations.get_untracked(),
                                .instructions_shown = true}};
    gamekit::store(kSettingsKey, settings);
}

// --- opening ----------------------------------------------------------------------------------------

BoxedPiece open_screen() {
    gamekit::GameSettings shell;
    if (std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey)) {
        shell = stored->shell;
    } else {
        gamekit::GameSettings feedback = gamekit::default_feedback();
        shell.sounds = feedback.sounds;
        shell.vibrations = feedback.vibrations;
        shell.instructions_shown = false;
    }
    std::optional<Board> board;
    if (std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey)) board = Board::from_save(*saved);
    if (!board) board = Board::create(SIZES[0], gamekit::seed());

    auto state = std::make_shared<ScreenState>();
    state->size_choice = qel_reactive::Signal<std::optional<std::uint64_t>>(std::optional(board->size));
    state->redraw = qel_reactive::create_trigger();
    state->sounds = qel_reactive::Signal<bool>(shell.sounds);
    state->vibrations = qel_reactive::Signal<bool>(shell.vibrations);
    *state->play.borrow_mut() = Play::begin(std::move(*board));
    *state->records.borrow_mut() = gamekit::load<Records>(kRecordsKey).value_or(Records{});

    gamekit::preload_sounds(kRecipeSounds);
    gamekit::register_save_hook(kSaveKey, state, [](const ScreenState& s) { return s.play.borrow()->board.to_save(); });
    gamekit::screen::register_hooks(kSaveKey, kRecordsKey,
                                    {
                                        .pause = [state] { state->pause(); },
                                        .reset_records = [state] { state->clear_records(); },
                                    });
    // Stored at once and again with every change of a switch, so the instructions count as shown
    // from the first opening on.
    gamekit::screen::store_on_change({state->sounds, state->vibrations}, [state] { state->store_settings(); });
    if (!shell.instructions_shown) {
        state->overlay.open(Overlay::Instructions);
        state->board_focus.set(false);
        state->play_sound(gamekit::SOUND_SELECT);
    }
    return page(state);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_home_tile); }

}  // namespace pipes
