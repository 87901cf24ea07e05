// The page: the game and settings as stored, the hooks through which the kit saves, pauses and resets
// it, the settings kept stored, and the pieces of the screen: background, top bar, status row with
// the lives display, the brick and moving layers of the field, and the cards over them.

#include "breakout/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "breakout/descriptor.hpp"
#include "breakout/documents.hpp"
#include "breakout/draw.hpp"
#include "breakout/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "breakout/catalog_entries.hpp"

BK_ID("bk_canvas");
BK_ID("bk_pause");
BK_ID("bk_score");
BK_ID("bk_lives");
BK_ID("bk_level");

namespace breakout {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using ScreenPtr = std::shared_ptr<ScreenState>;

namespace {

constexpr gamekit::Rgba kScoreColour{1, 1, 1, 1};
constexpr gamekit::Rgba kLevelColour{1, 1, 1, 0.7};

// Later layers lie over earlier ones, each filling the whole.
BoxedPiece layered(std::vector<BoxedPiece> layers) {
    return qel_pieces::make_piece([layers = std::move(layers)](const NodeId& parent) mutable {
        NodeId root = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        for (BoxedPiece& layer : layers) qel_pieces::build(std::move(layer), root);
        return root;
    });
}

PointerPhase pointer_phase(qel_core::event::HoverPhase phase) {
    switch (phase) {
        case qel_core::event::HoverPhase::Entered:
            return PointerPhase::Enter;
        case qel_core::event::HoverPhase::Moved:
            return PointerPhase::Motion;
        case qel_core::event::HoverPhase::Left:
            break;
    }
    return PointerPhase::Leave;
}

void handle_field_event(ScreenState& screen, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        switch (event.kind) {
            case qel_core::EventKind::Hover:
                if (const auto* hover = event.as<qel_core::event::Hover>())
                    on_pointer_move(screen, hover->x, hover->y, pointer_phase(hover->phase));
                break;
            case qel_core::EventKind::Drag:
                if (const auto* drag = event.as<qel_core::event::Drag>()) on_pan(screen, drag->x, drag->y);
                break;
            case qel_core::EventKind::Tap:
                on_tap(screen);
                break;
            case qel_core::EventKind::Key:
                if (const auto* key = event.as<qel_core::event::Key>()) on_key(screen, *key);
                break;
            default:
                break;
        }
    });
}

// The field takes the canvas's size once it has one: a canvas not laid out yet would squeeze a
// restored game's paddle and ball into nothing before the real size arrives.
void fit_field(Game& game, double width, double height) {
    if (width > 0 && height > 0) game.resize(width, height);
}

BoxedPiece background_layer() {
    return Decorated(gamekit::decorate::canvas_of(paint_background)).expand(Axis::Both).boxed();
}

BoxedPiece bricks_layer(const ScreenPtr& screen) {
    BoxedPiece layer = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen->bricks_trigger.track();
        auto game = screen->game.borrow_mut();
        fit_field(*game, width, height);
        paint_bricks(*game, painter);
    });
    return Decorated(std::move(layer)).expand(Axis::Both).boxed();
}

// The moving layer carries the field's input: pointer motion steers (the cursor hides over the
// control zone), a drag launches and steers, a tap launches, and the keys reach it while it has the
// keyboard focus.
BoxedPiece moving_layer(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->frame_trigger.track();
        LaunchHints hints = launch_hints();
        auto game = screen->game.borrow_mut();
        fit_field(*game, width, height);
        paint_moving(*game, painter, hints);
    };
    piece.on_mount.emplace_back([screen](NodeId node) {
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Hover, false);
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Drag, false);
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Tap, false);
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(
            node, [screen](const qel_core::NativeEvent& event) { handle_field_event(*screen, event); });
    });
    BoxedPiece field = qel_pieces::make_piece(
        [layer = canvas::canvas_piece(std::move(piece)), zone = screen->pointer_in_zone](const NodeId& parent) mutable {
            qel_pieces::decorators::CursorDecorator decorator{
                .cursor = qel_pieces::Source<std::string>::from_fn(
                    [zone] { return std::string(zone.get() ? "none" : "default"); }),
                .child = qel_pieces::ChildBuilder(std::move(layer)),
            };
            return qel_pieces::decorators::cursor(std::move(decorator), parent);
        });
    BoxedPiece focused = gamekit::decorate::focused(std::move(field), screen->board_focus);
    return Decorated(std::move(focused)).element_id(ElementId::from_static("bk_canvas")).expand(Axis::Both).boxed();
}

BoxedPiece counter(const ScreenPtr& screen, LocalizedText caption, std::int64_t (*read)(const Game&),
                   gamekit::Rgba colour, ElementId id) {
    return chrome::status_cell(
        std::move(caption),
        [screen, read] {
            screen->hud_trigger.track();
            return std::to_string(read(*screen->game.borrow()));
        },
        colour, std::move(id));
}

BoxedPiece lives_cell(const ScreenPtr& screen) {
    BoxedPiece dots = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen->hud_trigger.track();
        paint_lives(painter, width, height, screen->game.borrow()->lives);
    });
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::accent_caption(breakout::text(key::bk_lives)));
    parts.push_back(Decorated(std::move(dots))
                        .accessibility_label(breakout::text(key::bk_lives))
                        .element_id(ElementId::from_static("bk_lives"))
                        .frame(62, 22)
                        .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 2, qel_core::layout::CrossAlignment::Center,
                                    std::move(parts));
}

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(Decorated(counter(
                                  screen, gamekit::label_gk_score(), [](const Game& game) { return game.score; },
                                  kScoreColour, ElementId::from_static("bk_score")))
                        .min_width(88)
                        .boxed());
    cells.push_back(lives_cell(screen));
    cells.push_back(Decorated(counter(
                                  screen, breakout::text(key::bk_level_caption),
                                  [](const Game& game) { return static_cast<std::int64_t>(game.level); }, kLevelColour,
                                  ElementId::from_static("bk_level")))
                        .min_width(56)
                        .boxed());
    return chrome::status_row(std::move(cells));
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.content.push_back(background_layer());
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("bk_pause"), [screen] { on_pause_tap(*screen); });
    std::vector<BoxedPiece> field;
    field.push_back(bricks_layer(screen));
    field.push_back(moving_layer(screen));
    parts.content.push_back(chrome::game_screen(std::move(top), status_row(screen),
                                                Decorated(layered(std::move(field))).expand(Axis::Both).boxed(),
                                                gamekit::decorate::empty_node()));
    // The game runs exactly while no card shows.
    parts.wants_frames = [screen] { return screen->phase.get() == Phase::Playing; };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) { return frame_tick(*screen, frame); };
    gamekit::screen::set_cards(parts, screen->phase, [screen](Phase phase) { return card_for_phase(screen, phase); });
    parts.board_focus = screen->board_focus;
    return gamekit::screen::page(std::move(parts));
}

// Kept stored at once, so the instructions count as shown from the first opening on, and again with
// every change of a switch.
void settings_effect(const ScreenState& screen) {
    gamekit::screen::keep_feedback_stored(std::string(kSettingsKey), screen.sounds, screen.vibrations);
}

}  // namespace

BoxedPiece open_screen() {
    Opening opening = load_opening();
    auto screen = std::make_shared<ScreenState>();
    *screen->game.borrow_mut() = std::move(opening.game);
    screen->frame_trigger = qel_reactive::create_trigger();
    screen->bricks_trigger = qel_reactive::create_trigger();
    screen->hud_trigger = qel_reactive::create_trigger();
    screen->sounds = qel_reactive::Signal<bool>(opening.settings.sounds);
    screen->vibrations = qel_reactive::Signal<bool>(opening.settings.vibrations);
    screen->pointer_in_zone = qel_reactive::Signal<bool>(false);
    screen->board_focus = qel_reactive::Signal<bool>(true);

    gamekit::register_save_hook(documents().save, screen,
                                [](const ScreenState& state) { return snapshot(*state.game.borrow()); });
    gamekit::preload_sounds(SOUNDS);
    gamekit::register_reset_hook(documents().reset, gamekit::hook_of([screen] { reset_hook(*screen); }));
    settings_effect(*screen);
    if (opening.phase != Phase::Playing) set_phase(*screen, opening.phase);
    gamekit::register_pause_hook(documents().save, gamekit::hook_of([screen] { pause_hook(*screen); }));
    return page(screen);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(tile_scene); }

}  // namespace breakout
