// The page: restoring the game and the settings, the hooks through which the kit saves, pauses
// and resets it, and the pieces of the screen.

#include "sirtet/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "sirtet/descriptor.hpp"
#include "sirtet/draw.hpp"
#include "sirtet/save.hpp"
#include "sirtet/texts.hpp"
#include "element_ids.hpp"
#include "sirtet/catalog_entries.hpp"

ST_ID("st_pause");
ST_ID("st_score");
ST_ID("st_level");
ST_ID("st_lines");
ST_ID("st_next");
ST_ID("st_canvas");

namespace sirtet {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using ScreenPtr = std::shared_ptr<Screen>;

namespace {

constexpr gamekit::Rgba kValueColour{1, 1, 1, 1};

void handle_board_event(Screen& screen, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        if (event.kind == qel_core::EventKind::Drag) {
            if (const auto* drag = event.as<qel_core::event::Drag>())
                on_board_drag(screen, drag->phase, drag->x, drag->y);
        } else if (event.kind == qel_core::EventKind::Tap) {
            on_board_tap(screen);
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* key = event.as<qel_core::event::Key>()) on_key(screen, *key);
        } else if (event.kind == qel_core::EventKind::SizeChanged) {
            if (const auto* size = event.as<qel_core::event::Pair>())
                on_board_resize(screen, size->first, size->second);
        }
    });
}

BoxedPiece board_canvas(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->version.track();
        draw_board(*screen->game.borrow(), painter, width, height);
    };
    // The piece follows a drag with its point (kind Drag); a tap turns it. The canvas's new size
    // reaches the handler too, for the drag's cells.
    // Arrow keys and Escape reach the board while it has the keyboard focus.
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {qel_core::gesture::GestureKind::Tap, qel_core::gesture::GestureKind::Drag},
        [screen](const qel_core::NativeEvent& event) { handle_board_event(*screen, event); }, screen->board_focus);
    return Decorated(std::move(board)).element_id(ElementId::from_static("st_canvas")).expand(Axis::Both).boxed();
}

BoxedPiece counter(const ScreenPtr& screen, LocalizedText caption, std::int64_t (*read)(const Game&), ElementId id) {
    return chrome::status_cell(
        std::move(caption),
        [screen, read] {
            screen->version.track();
            return count_text(read(*screen->game.borrow()));
        },
        kValueColour, std::move(id));
}

BoxedPiece next_preview(const ScreenPtr& screen) {
    BoxedPiece preview = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen->version.track();
        draw_next_preview(painter, screen->game.borrow()->next, width, height);
    });
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::accent_caption(text(key::st_next)));
    parts.push_back(Decorated(std::move(preview))
                        .accessibility_label(text(key::st_next_a11y))
                        .element_id(ElementId::from_static("st_next"))
                        .frame(64, 28)
                        .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 2, qel_core::layout::CrossAlignment::Center,
                                    std::move(parts));
}

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(Decorated(counter(
                                  screen, gamekit::label_gk_score(), [](const Game& game) { return game.score; },
                                  ElementId::from_static("st_score")))
                        .min_width(72)
                        .boxed());
    cells.push_back(counter(
        screen, text(key::st_level), [](const Game& game) { return game.level(); },
        ElementId::from_static("st_level")));
    cells.push_back(counter(
        screen, text(key::st_lines), [](const Game& game) { return game.lines; }, ElementId::from_static("st_lines")));
    cells.push_back(next_preview(screen));
    return chrome::status_row(std::move(cells));
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.background = gamekit::Rgba{10.0 / 255.0, 10.0 / 255.0, 20.0 / 255.0, 1.0};
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("st_pause"), [screen] { on_pause_tap(*screen); });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_row(screen), board_canvas(screen), gamekit::decorate::empty_node()));
    // The game runs exactly while no card shows.
    parts.wants_frames = [screen] { return screen->phase.get() == Phase::Playing; };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) { return on_frame(*screen, frame); };
    gamekit::screen::set_cards(parts, screen->phase, [screen](Phase phase) { return card_for_phase(screen, phase); });
    parts.board_focus = screen->board_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen() {
    gamekit::GameSettings settings = load_settings();
    auto screen = std::make_shared<Screen>();
    *screen->game.borrow_mut() = open_game();
    screen->version = qel_reactive::create_trigger();
    screen->sounds = qel_reactive::Signal<bool>(settings.sounds);
    screen->vibrations = qel_reactive::Signal<bool>(settings.vibrations);

    gamekit::register_save_hook(documents().save, screen,
                                [](const Screen& state) { return snapshot(*state.game.borrow()); });
    gamekit::preload_sounds(descriptor().sounds);
    gamekit::register_reset_hook(documents().reset, gamekit::hook_of([screen] {
                                     screen->game.borrow_mut()->best = 0;
                                     screen->version.notify();
                                 }));
    // Stored at once, so the instructions count as shown from the first opening on, and again with
    // every change of a switch.
    qel_reactive::Effect keep_stored([sounds = screen->sounds, vibrations = screen->vibrations] {
        bool sound_on = sounds.get();
        bool vibration_on = vibrations.get();
        qel_reactive::untrack([&] { store_settings(sound_on, vibration_on); });
    });
    Phase first = opening_phase(settings.instructions_shown, screen->game.borrow()->score);
    if (first != Phase::Playing) set_phase(*screen, first);
    gamekit::register_pause_hook(documents().save, gamekit::hook_of([screen] {
                                     // A card already up stays; a finished game has nothing to pause.
                                     if (phase_of(*screen) != Phase::Playing || screen->game.borrow()->over) return;
                                     set_phase(*screen, Phase::Paused);
                                 }));
    return page(screen);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_tile_art); }

}  // namespace sirtet
