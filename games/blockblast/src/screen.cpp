// The page: restoring the game and the settings, the hooks through which the kit saves, pauses and
// resets it, and the pieces of the screen.

#include "blockblast/screen.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "blockblast/descriptor.hpp"
#include "blockblast/draw.hpp"
#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/shipped_assets.hpp"
#include "blockblast/texts.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"
#include "blockblast/catalog_entries.hpp"

BB_ID("bb_pause");
BB_ID("bb_score");
BB_ID("bb_best");
BB_ID("bb_canvas");

namespace blockblast {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using ScreenPtr = std::shared_ptr<Screen>;

namespace {

// Every sound the page plays is one the build generates: from the game's recipe table or the kit's.
constexpr bool generated(std::string_view path) {
    return std::find(kRecipeSounds.begin(), kRecipeSounds.end(), path) != kRecipeSounds.end() ||
           std::find(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end(), path) !=
               gamekit::SHARED_SOUNDS.end();
}
static_assert(std::all_of(GAME_SOUNDS.begin(), GAME_SOUNDS.end(), generated));
static_assert(generated(SOUND_GAME_OVER.path.view()) && generated(gamekit::SOUND_START.path.view()) &&
              generated(gamekit::SOUND_SELECT.path.view()) && generated(gamekit::SOUND_TICK.path.view()) &&
              generated(gamekit::SOUND_WARNING.path.view()));

constexpr gamekit::Rgba kScoreColour{1, 1, 1, 1};
constexpr gamekit::Rgba kBestColour{1.0, 0.84, 0.25, 1.0};

void handle_board_event(Screen& screen, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        if (event.kind == qel_core::EventKind::Drag) {
            if (const auto* drag = event.as<qel_core::event::Drag>())
                on_board_pan(screen, drag->phase, drag->x, drag->y);
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* key = event.as<qel_core::event::Key>()) on_board_key(screen, *key);
        } else if (event.kind == qel_core::EventKind::Hover) {
            // Leaving (also sent when the board is disabled) is no sign of a mouse.
            const auto* hover = event.as<qel_core::event::Hover>();
            if (hover != nullptr && hover->phase != qel_core::event::HoverPhase::Left) mark_mouse(screen);
        } else if (event.kind == qel_core::EventKind::SizeChanged) {
            if (const auto* size = event.as<qel_core::event::Pair>())
                on_board_resize(screen, size->first, size->second);
        }
    });
}

BoxedPiece board_canvas(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->redraw.track();
        paint_board(painter, *screen->board.borrow(), Layout::of(width, height));
    };
    // A drag carries a piece from the tray; the pointer moving over the board tells a mouse. The
    // canvas's new size reaches the handler too, for the layout the handlers measure against.
    // The digits, the arrows and Escape reach the board while it has the keyboard focus.
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {qel_core::gesture::GestureKind::Drag, qel_core::gesture::GestureKind::Hover},
        [screen](const qel_core::NativeEvent& event) { handle_board_event(*screen, event); }, screen->board_focus);
    return Decorated(std::move(board))
        .accessibility_label(text(key::bb_board_a11y))
        .element_id(ElementId::from_static("bb_canvas"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece counter(const ScreenPtr& screen, LocalizedText caption, double BoardView::*shown, gamekit::Rgba colour,
                   ElementId id) {
    BoxedPiece cell = chrome::status_cell(
        std::move(caption),
        [screen, shown] {
            screen->labels.track();
            return counter_text((*screen->board.borrow()).*shown);
        },
        colour, std::move(id));
    return Decorated(std::move(cell)).min_width(88).boxed();
}

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(counter(screen, gamekit::label_gk_score(), &BoardView::shown_score, kScoreColour,
                            ElementId::from_static("bb_score")));
    cells.push_back(counter(screen, gamekit::label_gk_best(), &BoardView::shown_best, kBestColour,
                            ElementId::from_static("bb_best")));
    return chrome::status_row(std::move(cells));
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.content.push_back(Decorated(gamekit::decorate::canvas_of(paint_background)).expand(Axis::Both).boxed());
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("bb_pause"), [screen] { on_pause_tap(*screen); });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_row(screen), board_canvas(screen), gamekit::decorate::empty_node()));
    // The board animates only while no card shows and something on it moves.
    parts.wants_frames = [screen] { return needs_frames(*screen); };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) { return on_frame(*screen, frame); };
    gamekit::screen::set_cards(parts, screen->overlay,
                               [screen](Overlay overlay) { return card_for_overlay(screen, overlay); });
    parts.board_focus = screen->board_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen() {
    const std::uint64_t seed = gamekit::seed();
    Opening opening = open_stored_game(seed);
    auto screen = std::make_shared<Screen>();
    *screen->board.borrow_mut() = BoardView::at_rest(std::move(opening.game), opening_effect_seed(seed));
    screen->redraw = qel_reactive::create_trigger();
    screen->labels = qel_reactive::create_trigger();
    {
        auto view = screen->board.borrow();
        screen->start_best = view->game.best;
        // A game restored already over had its finish: it never plays the record sound again.
        screen->game_over_handled = view->game.game_over;
    }

    gamekit::register_save_hook(documents().save, screen,
                                [](const Screen& state) { return state.board.borrow()->game.to_save(); });
    gamekit::preload_sounds(descriptor().sounds);
    // Stored at once, so the instructions count as shown from the first opening on, and again with
    // every change of a switch.
    screen->feedback = gamekit::screen::open_feedback(documents().settings);
    if (screen->feedback.first_open) {
        show_overlay(*screen, Overlay::Instructions);
    } else if (screen->game_over_handled) {
        show_overlay(*screen, Overlay::GameOver);
    }
    gamekit::screen::register_hooks(documents().save, documents().reset,
                                    {
                                        .pause = [screen] { pause(*screen); },
                                        .reset_records =
                                            [screen] {
                                                // The stored best is gone already; the game keeps
                                                // its score as its best and is stored later.
                                                {
                                                    auto view = screen->board.borrow_mut();
                                                    view->game.best = view->game.score;
                                                    view->shown_best = static_cast<double>(view->game.score);
                                                }
                                                screen->start_best = 0;
                                                screen->labels.notify();
                                            },
                                    });
    return page(screen);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(tile_icon_draw); }

}  // namespace blockblast
