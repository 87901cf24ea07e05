// The page: restoring the game and the settings, the hooks through which the game kit saves,
// pauses and resets it, and the pieces of the screen.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "twentyfortyeight/descriptor.hpp"
#include "twentyfortyeight/draw.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"
#include "twentyfortyeight/shipped_assets.hpp"
#include "twentyfortyeight/texts.hpp"
#include "element_ids.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

TF_ID("tf_pause");
TF_ID("tf_score");
TF_ID("tf_difficulty");
TF_ID("tf_best");
TF_ID("tf_canvas");
TF_ID("tf_undo");

namespace twentyfortyeight {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using ScreenPtr = std::shared_ptr<Screen>;
using gamekit::Rgba;

namespace {

// A sound the page plays is one the build generates: from the game's recipe table or the kit's.
constexpr bool generated(const gamekit::SoundEffect& effect) {
    const std::string_view path = effect.path.view();
    return std::find(kRecipeSounds.begin(), kRecipeSounds.end(), path) != kRecipeSounds.end() ||
           std::find(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end(), path) !=
               gamekit::SHARED_SOUNDS.end();
}
static_assert(generated(kSlideSound) && generated(kMergeMediumSound) && generated(kMergeLargeSound) &&
              generated(kUndoSound) && generated(kWonSound) && generated(kSmallMergeSound));

constexpr Rgba kCounterColour{119.0 / 255.0, 110.0 / 255.0, 101.0 / 255.0, 1.0};

void paint_board(Screen& screen, canvas::Painter& painter, double width, double height) {
    screen.redraw.track();
    draw_board(*screen.game.borrow(), painter, width, height);
}

BoxedPiece board_canvas(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        paint_board(*screen, painter, width, height);
    };
    piece.on_mount.emplace_back([screen](NodeId node) {
        // The board follows a drag (kind Drag); a double tap means nothing here.
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Drag, false);
        // Arrow keys reach the board while it has the keyboard focus.
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, [screen](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::Drag) {
                if (const auto* drag = event.as<qel_core::event::Drag>()) {
                    qel_reactive::untrack([&] { on_pan(*screen, drag->phase, drag->dx, drag->dy); });
                }
            } else if (event.kind == qel_core::EventKind::Key) {
                if (const auto* key = event.as<qel_core::event::Key>()) {
                    qel_reactive::untrack([&] { on_key(*screen, *key); });
                }
            }
        });
    });
    return Decorated(gamekit::decorate::focused(canvas::canvas_piece(std::move(piece)), screen->board_focus))
        .expand(Axis::Both)
        .element_id(ElementId::from_static("tf_canvas"))
        .boxed();
}

bool undo_possible(const Game& game) {
    return game.difficulty == Difficulty::Easy && game.undos_left > 0 && game.undo.has_value();
}

BoxedPiece undo_button(const ScreenPtr& screen) {
    BoxedPiece drawn = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen->redraw.track();
        auto game = screen->game.borrow();
        draw_undo_button(painter, width, height, undo_possible(*game), game->undos_left);
    });
    return Decorated(std::move(drawn))
        .tap_action(gamekit::hook_of([screen] { undo(*screen); }))
        .accessibility_label(text(key::tf_undo_a11y))
        .frame(92, 44)
        .element_id(ElementId::from_static("tf_undo"))
        .boxed();
}

// The undo button, on Easy only.
BoxedPiece undo_region(const ScreenPtr& screen) {
    BoxedPiece region = qel_pieces::make_piece([screen](const NodeId& parent) {
        structure::ConditionalRegion easy;
        easy.condition = structure::shared_fn([screen] {
            screen->redraw.track();
            return screen->game.borrow()->difficulty == Difficulty::Easy;
        });
        easy.then_branch = structure::shared_fn([screen] { return qel_pieces::ChildBuilder(undo_button(screen)); });
        return structure::mount_dynamic(std::move(easy), parent);
    });
    return Decorated(std::move(region)).padding(8, 8, 8, 8).boxed();
}

BoxedPiece counter(const ScreenPtr& screen, LocalizedText caption, std::string (*read)(const Game&), ElementId id) {
    std::function<std::string()> value = [screen, read] {
        screen->redraw.track();
        return read(*screen->game.borrow());
    };
    return Decorated(chrome::status_cell(std::move(caption), std::move(value), kCounterColour, std::move(id)))
        .min_width(80)
        .boxed();
}

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(counter(
        screen, gamekit::label_gk_score(), [](const Game& game) { return std::to_string(game.score); },
        ElementId::from_static("tf_score")));
    cells.push_back(counter(
        screen, gamekit::label_gk_level(),
        [](const Game& game) { return qel_localization_ui::resolve(difficulty_name(game.difficulty)); },
        ElementId::from_static("tf_difficulty")));
    cells.push_back(counter(
        screen, gamekit::label_gk_best(), [](const Game& game) { return std::to_string(game.best); },
        ElementId::from_static("tf_best")));
    return chrome::status_row(std::move(cells));
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("tf_pause"), [screen] { on_pause_tap(*screen); });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_row(screen), board_canvas(screen), undo_region(screen)));
    // The redraw trigger is how the condition learns that the game changed; the card, that the
    // board may run again.
    parts.wants_frames = [screen] {
        screen->redraw.track();
        (void)screen->cards.get();
        return wants_frames(*screen);
    };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) { return on_frame(*screen, frame); };
    gamekit::screen::set_cards(parts, screen->cards, [screen](Dialog dialog) { return card_for(screen, dialog); });
    parts.board_focus = screen->board_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen() {
    std::optional<SaveState> saved = gamekit::load<SaveState>(documents().save);
    std::int64_t stored_best = gamekit::load<std::int64_t>(documents().records).value_or(0);

    auto screen = std::make_shared<Screen>();
    *screen->game.borrow_mut() = Game::from_save(saved, gamekit::seed(), stored_best);
    screen->redraw = qel_reactive::create_trigger();

    gamekit::register_save_hook(documents().save, screen,
                                [](const Screen& state) { return state.game.borrow()->to_save(gamekit::seed()); });
    gamekit::preload_sounds(descriptor().sounds);
    screen->feedback = gamekit::screen::open_feedback(documents().settings);
    if (screen->feedback.first_open) show_dialog(*screen, Dialog::Help);
    gamekit::screen::register_hooks(documents().save, documents().reset,
                                    {
                                        // Going to the background pauses a running game; a card already up stays.
                                        .pause =
                                            [screen] {
                                                if (screen->cards.showing() || screen->game.borrow()->over) return;
                                                show_dialog(*screen, Dialog::Pause);
                                            },
                                        .reset_records =
                                            [screen] {
                                                screen->game.borrow_mut()->best = 0;
                                                screen->redraw.notify();
                                            },
                                    });
    return page(screen);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_home_art); }

}  // namespace twentyfortyeight
