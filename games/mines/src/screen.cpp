// The page: restoring the round and the settings, the hooks through which the kit saves, pauses
// and resets it, the board's input and frames, and the pieces of the screen.

#include "mines/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "mines/descriptor.hpp"
#include "mines/documents.hpp"
#include "mines/draw.hpp"
#include "mines/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

MI_ID("mi_pause");
MI_ID("mi_mines_left");
MI_ID("mi_time");
MI_ID("mi_board");
MI_ID("mi_flag_mode");

namespace mines {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using GamePtr = std::shared_ptr<Game>;

namespace {

constexpr Rgba kStatusColour{1, 1, 1, 1};

BoxedPiece board_canvas(const GamePtr& game) {
    canvas::Canvas piece;
    piece.draw = [game](canvas::Painter& painter, double width, double height) {
        game->board_changed.track();
        {
            auto play = game->play.borrow_mut();
            play->area_width = width;
            play->area_height = height;
            play->layout = paint_board(painter, width, height, play->board, play->effects, play->view());
        }
        bool wide = is_landscape(width, height);
        if (wide != game->wide_area.get_untracked()) game->wide_area.set(wide);
    };
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {qel_core::gesture::GestureKind::Drag},
        [game](const qel_core::NativeEvent& event) {
            qel_reactive::untrack([&] {
                if (game->overlay.showing()) return;
                bool flag_mode = game->flag_mode.get_untracked();
                if (event.kind == qel_core::EventKind::Drag) {
                    const auto* drag = event.as<qel_core::event::Drag>();
                    if (!drag) return;
                    Reaction reaction;
                    {
                        auto play = game->play.borrow_mut();
                        switch (drag->phase) {
                            case qel_core::event::GesturePhase::Began:
                                press_at(*play, drag->x, drag->y);
                                reaction.changed = true;
                                break;
                            case qel_core::event::GesturePhase::Changed:
                                drag_by(*play, drag->dx, drag->dy);
                                break;
                            case qel_core::event::GesturePhase::Ended:
                                reaction = release_at(*play, drag->x, drag->y, flag_mode);
                                break;
                        }
                    }
                    react(*game, std::move(reaction));
                } else if (event.kind == qel_core::EventKind::Tap) {
                    const auto* point = event.as<qel_core::event::Point>();
                    if (!point) return;
                    Reaction reaction = tap_at(*game->play.borrow_mut(), point->x, point->y, flag_mode);
                    react(*game, std::move(reaction));
                } else if (event.kind == qel_core::EventKind::Key) {
                    const auto* key = event.as<qel_core::event::Key>();
                    if (!key || key->phase != qel_core::event::KeyPhase::Pressed) return;
                    Reaction reaction =
                        on_key(*game->play.borrow_mut(), game->overlay.get_untracked(), key->name, flag_mode);
                    react(*game, std::move(reaction));
                }
            });
        },
        game->board_focus);
    // Labelled before it expands: the name goes on the element that takes the clicks.
    return Decorated(std::move(board))
        .accessibility_label(text("mi_board_a11y"))
        .expand(Axis::Both)
        .element_id(ElementId::from_static("mi_board"))
        .boxed();
}

BoxedPiece status_row(const GamePtr& game) {
    std::vector<BoxedPiece> cells;
    cells.push_back(chrome::status_cell(
        text("mi_mines_left"),
        [game] {
            game->status_changed.track();
            return mines_left_text(game->play.borrow()->board);
        },
        kStatusColour, ElementId::from_static("mi_mines_left")));
    cells.push_back(chrome::status_cell(
        text("mi_time"),
        [game] {
            game->status_changed.track();
            return time_text(game->play.borrow()->board.elapsed);
        },
        kStatusColour, ElementId::from_static("mi_time")));
    return chrome::status_row(std::move(cells));
}

BoxedPiece flag_mode_button(const GamePtr& game) {
    BoxedPiece icon = gamekit::decorate::canvas_of([game](canvas::Painter& painter, double width, double height) {
        paint_flag_icon(painter, width, height, game->flag_mode.get());
    });
    BoxedPiece button = Decorated(std::move(icon))
                            .tap_action(gamekit::hook_of([game] {
                                game->flag_mode.set(!game->flag_mode.get_untracked());
                                gamekit::play_sound(game->sounds.get_untracked(), game->vibrations.get_untracked(),
                                                    gamekit::SOUND_TICK);
                                game->status_changed.notify();
                            }))
                            .accessibility_label(text("mi_flag_mode_a11y"))
                            .frame(44, 44)
                            .element_id(ElementId::from_static("mi_flag_mode"))
                            .boxed();
    std::vector<BoxedPiece> parts;
    parts.push_back(std::move(button));
    parts.push_back(gamekit::decorate::label(text("mi_flag_mode"),
                                             {.kind = qel_spec::TextStyleKind::Label, .colour = {1, 1, 1, 0.7}}));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 2,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(8, 8, 8, 8)
        .boxed();
}

bool frame(Game& game, const qel_core::frame::FrameTick& tick) {
    Reaction reaction = frame_tick(*game.play.borrow_mut(), tick.delta.as_seconds(), game.flag_mode.get_untracked());
    react(game, std::move(reaction));
    return !needs_frames(*game.play.borrow());
}

BoxedPiece page(const GamePtr& game) {
    gamekit::screen::Page parts;
    parts.background = Rgba{16.0 / 255.0, 20.0 / 255.0, 34.0 / 255.0, 1.0};
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("mi_pause"), [game] {
        react(*game, pause(*game->play.borrow(), game->overlay.get_untracked()));
    });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_row(game), board_canvas(game), flag_mode_button(game)));
    parts.wants_frames = [game] {
        game->board_changed.track();
        (void)game->overlay.get();
        return !game->overlay.showing() && needs_frames(*game->play.borrow());
    };
    parts.on_frame = [game](const qel_core::frame::FrameTick& tick) { return frame(*game, tick); };
    gamekit::screen::set_cards(parts, game->overlay, [game](Overlay overlay) { return card_for(game, overlay); });
    parts.board_focus = game->board_focus;
    // Escape on the pause card resumes; the board hears nothing while a card shows.
    parts.card_key = [game](const qel_core::NativeEvent& event) {
        const auto* key = event.as<qel_core::event::Key>();
        if (!key || key->phase != qel_core::event::KeyPhase::Pressed) return;
        Reaction reaction =
            on_key(*game->play.borrow_mut(), game->overlay.get_untracked(), key->name, game->flag_mode.get_untracked());
        react(*game, std::move(reaction));
    };
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

void repaint(Game& game) {
    game.board_changed.notify();
    game.status_changed.notify();
}

void react(Game& game, Reaction reaction) {
    for (const gamekit::SoundEffect& sound : reaction.sounds)
        gamekit::play_sound(game.sounds.get_untracked(), game.vibrations.get_untracked(), sound);
    if (reaction.round_recorded) {
        gamekit::store(kRecordsKey, game.play.borrow()->records);
        gamekit::remove_save(kSaveKey);
    }
    if (reaction.overlay) {
        if (*reaction.overlay == Overlay::None) {
            game.overlay.close();
            game.board_focus.set(true);
        } else {
            game.overlay.open(*reaction.overlay);
        }
    }
    if (reaction.changed) repaint(game);
}

void store_settings(const Game& game) {
    Settings settings{.sounds = game.sounds.get_untracked(),
                      .vibrations = game.vibrations.get_untracked(),
                      .instructions_shown = true,
                      .difficulty = game.play.borrow()->difficulty};
    gamekit::store(kSettingsKey, settings);
}

void replay(Game& game, Difficulty difficulty) {
    Reaction reaction = new_game(*game.play.borrow_mut(), difficulty, gamekit::seed());
    gamekit::remove_save(kSaveKey);
    store_settings(game);
    react(game, std::move(reaction));
}

void clear_records(Game& game) {
    game.play.borrow_mut()->records = Records{};
    repaint(game);
}

BoxedPiece open_screen() {
    const Settings settings = gamekit::load_settings_or_defaults<Settings>(kSettingsKey);
    auto game = std::make_shared<Game>();
    game->board_changed = qel_reactive::create_trigger();
    game->status_changed = qel_reactive::create_trigger();
    game->sounds = qel_reactive::Signal<bool>(settings.sounds);
    game->vibrations = qel_reactive::Signal<bool>(settings.vibrations);
    {
        auto play = game->play.borrow_mut();
        std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey);
        std::optional<std::pair<Board, Difficulty>> restored;
        if (saved) restored = Board::from_save(*saved);
        if (restored) {
            play->board = std::move(restored->first);
            play->difficulty = restored->second;
        } else {
            BoardSize size = board_size(settings.difficulty);
            play->board = Board::create(size.cols, size.rows, size.mines, gamekit::seed());
            play->difficulty = settings.difficulty;
        }
        play->records = gamekit::load<Records>(kRecordsKey).value_or(Records{});
    }
    gamekit::register_save_hook(kSaveKey, game, [](const Game& state) {
        auto play = state.play.borrow();
        return play->board.to_save(play->difficulty);
    });
    gamekit::preload_sounds(descriptor().sounds);
    gamekit::screen::register_hooks(
        kSaveKey, kRecordsKey,
        {
            .pause = [game] { react(*game, pause(*game->play.borrow(), game->overlay.get_untracked())); },
            .reset_records = [game] { clear_records(*game); },
        });
    // The settings are kept stored with every change of a switch, and at once, so the instructions
    // count as shown from the first opening on.
    gamekit::screen::store_on_change({game->sounds, game->vibrations}, [game] { store_settings(*game); });
    if (!settings.instructions_shown) game->overlay.open(Overlay::Help);
    return page(game);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_home_tile); }

}  // namespace mines
