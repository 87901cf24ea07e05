#include "gamekit/board_game.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "board_party.hpp"
#include "board_settings.hpp"
#include "decorate.hpp"
#include "gamekit/animation.hpp"
#include "gamekit/board_cards.hpp"
#include "board_arena.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel/panic.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "gamekit/screen_hooks.hpp"

namespace gamekit::chrome {

void pause_button_glyph(qel_pieces::canvas::Painter& painter, double width, double height) {
    double cx = width / 2;
    double cy = height / 2;
    qel_pieces::canvas::fill(painter, qel_pieces::canvas::Shape::ellipse(cx - 18, cy - 18, 36, 36), Rgba{1, 1, 1, 1});
    draw_cross_glyph(painter, Rgba{157.0 / 255.0, 188.0 / 255.0, 208.0 / 255.0, 1}, cx, cy, 20);
}

}  // namespace gamekit::chrome

namespace gamekit::board_game {

namespace canvas = qel_pieces::canvas;
namespace structure = qel_pieces::structure;
using decorate::Axis;
using decorate::Decorated;
using qel_core::NodeId;

namespace {

constexpr double kCueInterval = 0.065;

thread_local std::function<double()> cue_clock;

double cue_now() { return cue_clock ? cue_clock() : qel_core::clock_seconds(); }

// Limits with fmin/fmax, so a volume that is not a number plays silent instead of handing NaN to
// the mixer.
double clamped(double value, double low, double high) { return std::fmin(std::fmax(value, low), high); }

// The frame condition without a tracked read of the card.
bool game_wants_frames(BoardContext& context) {
    auto reading = context.state.borrow();
    const detail::ModelSlot& model = *reading->model;
    return context.game->is_over(model) || context.game->needs_frames(model);
}

// The board's accessible value: the game's description, read again whenever the board redraws.
qel_pieces::Text board_value(const std::shared_ptr<BoardContext>& context) {
    return qel_pieces::Text::dynamic([context] {
        context->redraw.track();
        auto reading = context->state.borrow();
        return context->game->description_text(*reading->model);
    });
}

BoxedPiece board_canvas(const std::shared_ptr<BoardContext>& context) {
    canvas::Canvas piece;
    const std::size_t top = std::max<std::size_t>(context->spec.layers, 1) - 1;
    piece.draw = [context, top](canvas::Painter& painter, double width, double height) {
        context->redraw.track();
        draw_layer_of(*context, top, painter, width, height);
    };
    const bool pointer = context->spec.input == BoardInput::Pointer;
    piece.on_mount.emplace_back([context, pointer](NodeId node) {
        if (pointer) {
            const PointerGestures& kinds = context->spec.pointer_gestures;
            // The tap first: a click then reaches the game after the drag its press began has
            // ended, so a game that picks cards up on a press sees the click with nothing held.
            if (kinds.tap) qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Tap, false);
            if (kinds.drag) qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Drag, false);
            if (kinds.hover) qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Hover, false);
        } else {
            bool taps = context->spec.party && context->spec.party->taps;
            qel_core::tree::enable_gesture(
                node, taps ? qel_core::gesture::GestureKind::Tap : qel_core::gesture::GestureKind::Touches, false);
        }
        // Keys reach the board while it has the keyboard focus.
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, [context](const qel_core::NativeEvent& event) {
            qel_reactive::untrack([&] { board_event(*context, event); });
        });
    });
    BoxedPiece canvas = canvas::canvas_piece(std::move(piece));
    if (pointer) canvas = with_cursor(context, std::move(canvas));
    BoxedPiece drawn = decorate::focused(std::move(canvas), context->board_focus);
    BoxedPiece labelled = qel_pieces::make_piece([drawn = std::move(drawn), context](const NodeId& parent) mutable {
        qel_pieces::AccessibilitySpec spec;
        const std::optional<PartyLayout>& party = context->spec.party;
        const auto& label = party && party->board_label ? party->board_label : context->spec.board_label;
        spec.label = qel_pieces::text_from_localized(label ? label() : context->spec.title());
        spec.value = board_value(context);
        return qel_pieces::decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(drawn))},
                                                  parent);
    });
    // The id goes on the canvas itself: what automation and assistive technology find under it is
    // what the player touches, labelled with the title and valued with the game's description.
    BoxedPiece board = Decorated(std::move(labelled)).element_id(context->spec.board_id).expand(Axis::Both).boxed();
    // Cards the game draws on the board are heard as the kit's own player cards.
    const bool draws_cards = [&] {
        auto reading = context->state.borrow();
        return !context->game->drawn_cards(*reading->model).empty();
    }();
    if (draws_cards) {
        board = multiplayer::with_drawn_cards(std::move(board), [context] {
            context->redraw.track();
            auto reading = context->state.borrow();
            return context->game->drawn_cards(*reading->model);
        });
    }
    if (top == 0) return board;
    return Decorated(under_layers(context, std::move(board))).expand(Axis::Both).boxed();
}

void pause(BoardContext& context, PauseCause cause) {
    if (context.cards.showing()) return;
    bool pauses = [&] {
        auto reading = context.state.borrow();
        return context.game->pauses(*reading->model, cause);
    }();
    if (!pauses) return;
    open_card(context, BoardCard::Paused);
    if (context.spec.paused_cue) play_cues(context, std::span<const BoardCue>(&*context.spec.paused_cue, 1));
}

void pause_tapped(BoardContext& context) {
    pause(context, PauseCause::Button);
    if (context.spec.pause_cue) play_cues(context, std::span<const BoardCue>(&*context.spec.pause_cue, 1));
}

BoxedPiece pause_button(const std::shared_ptr<BoardContext>& context) {
    return Decorated(decorate::canvas_of(chrome::pause_button_glyph))
        .tap_action(hook_of([context] { pause_tapped(*context); }))
        .accessibility_label(label_gk_pause())
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .frame(44, 44)
        .padding(6, 6, 6, 6)
        .element_id(context->spec.pause_id)
        .boxed();
}

// The board, with the pause button over it when no top bar carries it; the area takes the board's
// size.
BoxedPiece board_area(const std::shared_ptr<BoardContext>& context) {
    return qel_pieces::make_piece([context](const NodeId& parent) {
        NodeId container = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(true, context->game->pause_alignment()), {}, false);
        qel_pieces::build(board_canvas(context), container);
        if (context->spec.top_bar == TopBar::None) qel_pieces::build(pause_button(context), container);
        return container;
    });
}

BoxedPiece top_bar(const std::shared_ptr<BoardContext>& context) {
    auto action = [context] { pause_tapped(*context); };
    if (context->spec.top_bar == TopBar::Plain) {
        return chrome::top_bar(context->spec.title(), context->spec.pause_id, action);
    }
    auto colour = [context] {
        context->redraw.track();
        std::optional<std::size_t> seat = [&] {
            auto reading = context->state.borrow();
            return context->game->seat_in_turn(*reading->model);
        }();
        return seat && *seat < PLAYER_COLORS.size() ? PLAYER_COLORS[*seat] : Rgba{1, 1, 1, 1};
    };
    return chrome::top_bar(context->spec.title(), colour, context->spec.pause_id, action);
}

BoxedPiece status_row(const std::shared_ptr<BoardContext>& context) {
    std::vector<BoxedPiece> cells;
    for (std::size_t i = 0; i < context->spec.status.size(); ++i) {
        const StatusCell& cell = context->spec.status[i];
        // Read again on every redraw of the board, but the cell redraws only when its value changed.
        qel_reactive::Memo<std::string> value([context, i] {
            context->redraw.track();
            auto reading = context->state.borrow();
            return context->game->status_value(*reading->model, i);
        });
        BoxedPiece shown;
        if (cell.drawn) {
            shown = drawn_status_cell(context, i, value);
        } else {
            qel_reactive::Memo<Rgba> colour([context, i] {
                context->redraw.track();
                auto reading = context->state.borrow();
                return context->game->status_colour(*reading->model, i);
            });
            shown = chrome::status_cell(
                cell.caption, [value] { return value.get(); }, [colour] { return colour.get(); }, cell.id);
        }
        if (cell.min_width > 0) shown = Decorated(std::move(shown)).min_width(cell.min_width).boxed();
        cells.push_back(std::move(shown));
    }
    return chrome::status_row(std::move(cells));
}

BoxedPiece root_piece(const std::shared_ptr<BoardContext>& context) {
    screen::Page parts;
    parts.background = context->spec.accent;
    if (context->spec.backdrop) {
        parts.content.push_back(Decorated(decorate::canvas_of(context->spec.backdrop)).expand(Axis::Both).boxed());
    }
    std::optional<BoxedPiece> status_panel = context->game->status_panel(BoardScreen(context));
    std::optional<BoxedPiece> footer_panel = context->game->footer_panel(BoardScreen(context));
    if (context->spec.party) {
        parts.content.push_back(chrome::game_screen(top_bar(context), party_layout::status_area(context),
                                                    board_canvas(context), party_layout::bottom_line(context)));
    } else if (status_panel || footer_panel) {
        parts.content.push_back(chrome::game_screen(
            top_bar(context), status_panel ? std::move(*status_panel) : decorate::empty_node(), board_canvas(context),
            footer_panel ? std::move(*footer_panel) : decorate::empty_node()));
    } else if (context->spec.top_bar == TopBar::None && context->spec.status.empty()) {
        parts.content.push_back(board_area(context));
    } else {
        std::vector<BoxedPiece> column;
        if (context->spec.top_bar != TopBar::None) column.push_back(top_bar(context));
        if (!context->spec.status.empty()) column.push_back(status_row(context));
        column.push_back(Decorated(board_area(context)).expand(Axis::Both).boxed());
        parts.content.push_back(Decorated(decorate::stack(qel_pieces::containers::Axis::Vertical, 0,
                                                          qel_core::layout::CrossAlignment::Center, std::move(column)))
                                    .expand(Axis::Both)
                                    .boxed());
    }
    parts.wants_frames = [context] { return needs_frames(*context); };
    parts.on_frame = [context](const qel_core::frame::FrameTick& frame) { return frame_tick(*context, frame); };
    screen::set_cards(parts, context->cards, [context](BoardCard card) -> std::optional<BoxedPiece> {
        if (card == BoardCard::None) return std::nullopt;
        return body(context, card);
    });
    parts.board_focus = context->board_focus;
    return screen::page(std::move(parts));
}

void register_hooks(const std::shared_ptr<BoardContext>& context) {
    const std::string& key = context->spec.save_key;
    gamekit::detail::register_save(key, hook_of([context] {
                                       auto reading = context->state.borrow();
                                       context->game->store(context->spec.save_key, *reading->model);
                                   }));
    const std::string& reset_key = context->spec.reset_key.empty() ? key : context->spec.reset_key;
    screen::register_hooks(key, reset_key,
                           {
                               // A card that is already up stays.
                               .pause = [context] { pause(*context, PauseCause::App); },
                               .reset_records =
                                   [context] {
                                       {
                                           auto writing = context->state.borrow_mut();
                                           context->game->reset_records(*writing->model);
                                       }
                                       context->redraw.notify();
                                   },
                           });
}

}  // namespace

namespace {

void release_pointer(BoardContext& context) {
    auto writing = context.state.borrow_mut();
    writing->tracked_pointer.reset();
    context.game->release_press(*writing->model);
}

void play_card_cue(BoardContext& context) {
    if (context.spec.card_cue) play_cues(context, std::span<const BoardCue>(&*context.spec.card_cue, 1));
}

// The cues of a hook, after the card it asked for has opened (whose cue sounds first).
void conclude_hook(BoardContext& context, std::span<const BoardCue> cues) {
    party_layout::take_card(context);
    play_cues(context, cues);
}

}  // namespace

void open_card(BoardContext& context, BoardCard card) {
    release_pointer(context);
    if (card == BoardCard::None) {
        context.cards.close();
    } else {
        context.cards.open(card);
    }
    play_card_cue(context);
    context.redraw.notify();
}

void show_card(BoardContext& context, BoardCard card) {
    release_pointer(context);
    context.cards.show(card);
    play_card_cue(context);
    context.redraw.notify();
}

void back(BoardContext& context) {
    release_pointer(context);
    context.cards.back();
    play_card_cue(context);
    context.redraw.notify();
}

void set_cue_clock(std::function<double()> clock) { cue_clock = std::move(clock); }

void play_cues(BoardContext& context, std::span<const BoardCue> cues) {
    for (const BoardCue& cue : cues) {
        if (cue.effect) {
            play_sound(context.sounds.get_untracked(), context.vibrations.get_untracked(), cue.effect);
            continue;
        }
        if (cue.sound.empty()) continue;
        if (cue.rate_limited) {
            double now = cue_now();
            auto writing = context.state.borrow_mut();
            if (now < writing->cue_limiter) continue;
            writing->cue_limiter = now + kCueInterval;
        }
        play_sound_at_volume(context.sounds.get_untracked(), cue.sound, static_cast<float>(clamped(cue.volume, 0, 1)));
    }
}

namespace {

// A `BoardInput::Fingers` board: the event's points in field units, to the game at once.
void finger_input(BoardContext& context, std::span<const qel_core::event::TouchPoint> points) {
    std::vector<BoardCue> cues;
    {
        auto writing = context.state.borrow_mut();
        if (!(writing->width > 0 && writing->height > 0)) return;
        const arena::Fit fit = field_fit(context, *writing->model, writing->width, writing->height);
        std::vector<qel_core::event::TouchPoint> field(points.begin(), points.end());
        for (qel_core::event::TouchPoint& point : field) {
            const arena::Point at = fit.to_field({point.x, point.y});
            point.x = at.x;
            point.y = at.y;
        }
        cues = context.game->touches(*writing->model, field);
    }
    play_cues(context, cues);
    party_layout::take_card(context);
    context.redraw.notify();
    context.animate.notify();
}

}  // namespace

void pointer_input(BoardContext& context, std::span<const qel_core::event::TouchPoint> points) {
    if (context.cards.showing()) return;
    if (context.spec.input == BoardInput::Fingers) return finger_input(context, points);
    bool every_point = context.game->multi_touch();
    for (const qel_core::event::TouchPoint& point : points) {
        double width = 0;
        double height = 0;
        arena::Point at{point.x, point.y};
        {
            auto writing = context.state.borrow_mut();
            if (point.phase == qel_core::event::TouchPhase::Began && !writing->tracked_pointer)
                writing->tracked_pointer = point.id;
            if (!every_point && writing->tracked_pointer != std::optional<std::uint64_t>(point.id)) continue;
            width = writing->width;
            height = writing->height;
            // A game with a field of its own hears of points in field units.
            if (std::optional<arena::Size> field = context.game->arena(*writing->model)) {
                at = field_fit(context, *writing->model, width, height).to_field(at);
                width = field->width;
                height = field->height;
            }
        }
        if (width > 0 && height > 0) {
            std::vector<BoardCue> cues;
            {
                auto writing = context.state.borrow_mut();
                cues = context.game->pointer(*writing->model, point.phase, at.x / width, at.y / height, width, height);
            }
            play_cues(context, cues);
        }
        // Also for a point skipped while the board had no size: a lifted finger that stayed tracked
        // would leave a one-finger game deaf to every later touch.
        if (point.phase >= qel_core::event::TouchPhase::Ended) context.state.borrow_mut()->tracked_pointer.reset();
    }
    party_layout::take_card(context);
    context.redraw.notify();
    context.animate.notify();
}

void tap_input(BoardContext& context, double x, double y) {
    if (context.cards.showing()) return;
    std::vector<BoardCue> cues;
    {
        auto writing = context.state.borrow_mut();
        cues = context.game->tap(*writing->model, x, y, writing->width, writing->height);
    }
    play_cues(context, cues);
    party_layout::take_card(context);
    context.redraw.notify();
    context.animate.notify();
}

void key_input(BoardContext& context, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released && (!context.spec.key_releases || key.name == "Escape")) {
        return;
    }
    BoardCard shown = context.cards.get_untracked();
    // A party game pauses itself, by Escape among its keys (`take_card`).
    bool party = context.spec.party.has_value();
    if (key.name == "Escape" && key.phase == qel_core::event::KeyPhase::Repeated &&
        context.spec.escape_ignores_repeats) {
        return;
    }
    if (key.name == "Escape" && (!party || shown == BoardCard::Paused)) {
        if (shown == BoardCard::Paused) {
            open_card(context, BoardCard::None);
        } else {
            pause(context, PauseCause::Key);
        }
        return;
    }
    if (shown != BoardCard::None && !context.spec.keys_under_cards) return;
    std::vector<BoardCue> cues;
    {
        auto writing = context.state.borrow_mut();
        cues = context.game->key(*writing->model, key);
    }
    conclude_hook(context, cues);
    context.redraw.notify();
    context.animate.notify();
}

bool needs_frames(BoardContext& context) {
    context.animate.track();
    if (context.cards.get() != BoardCard::None) {
        auto reading = context.state.borrow();
        return context.game->settles(*reading->model);
    }
    return game_wants_frames(context);
}

bool frame_tick(BoardContext& context, const qel_core::frame::FrameTick& frame) {
    if (!qel_reactive::untrack([&] { return needs_frames(context); })) return true;
    const double elapsed = frame.delta.as_seconds();
    if (context.cards.get_untracked() != BoardCard::None) {
        {
            auto writing = context.state.borrow_mut();
            context.game->settle(*writing->model, gamekit::frame_step(elapsed));
        }
        context.redraw.notify();
        return !qel_reactive::untrack([&] { return needs_frames(context); });
    }
    // A party game gets the whole frame (its timers run on it) and says itself when its result shows.
    bool party = context.spec.party.has_value();
    std::vector<BoardCue> cues;
    {
        auto writing = context.state.borrow_mut();
        detail::ModelSlot& model = *writing->model;
        // Steps of the game's own length, or one of the frame's time; a step that ends the game or
        // stops its motion is the frame's last.
        if (party) {
            cues = context.game->tick(model, elapsed);
        } else {
            writing->clock.run(elapsed, [&](double dt) {
                std::vector<BoardCue> step = context.game->tick(model, dt);
                cues.insert(cues.end(), step.begin(), step.end());
                return !context.game->is_over(model) && context.game->needs_frames(model);
            });
        }
    }
    conclude_hook(context, cues);
    if (party) {
        context.redraw.notify();
        return !qel_reactive::untrack([&] { return needs_frames(context); });
    }
    bool over = [&] {
        auto reading = context.state.borrow();
        return context.game->is_over(*reading->model);
    }();
    if (over) {
        const double delay = context.game->result_delay();
        bool show_card = [&] {
            auto writing = context.state.borrow_mut();
            writing->game_over_delay += gamekit::frame_step(elapsed);
            return delay <= 0 || writing->game_over_delay > delay;
        }();
        if (show_card) open_card(context, result_card_of(context));
    }
    context.redraw.notify();
    return !qel_reactive::untrack([&] { return needs_frames(context); });
}

namespace detail {

BoxedPiece open_screen(std::uint32_t players, BoardGameSpec spec, std::shared_ptr<ErasedGame> game) {
    preload_sounds(spec.sounds);
    const OpenedSettings settings = game->read_settings(spec.settings_key);
    std::unique_ptr<ModelSlot> saved = game->load_usable(spec.save_key, players);
    const bool restored = saved != nullptr;

    std::vector<sprites::ImageSignal> images;
    images.reserve(spec.images.size());
    for (std::string_view path : spec.images) images.push_back(sprites::load_image(std::string(path)));

    std::unique_ptr<ModelSlot> model = saved ? std::move(saved) : game->new_game(players, seed());
    // The party layout opens its cards below, once the model is in place.
    BoardCard first = spec.party ? BoardCard::None : game->opening_card(*model, restored, settings.first_open);

    auto context = std::make_shared<BoardContext>();
    context->cards.open(first);
    context->redraw = qel_reactive::create_trigger();
    context->animate = qel_reactive::create_trigger();
    context->spec = std::move(spec);
    context->images = std::move(images);
    context->game = std::move(game);
    {
        auto writing = context->state.borrow_mut();
        writing->model = std::move(model);
        writing->clock = arena::FixedStep(context->game->step_length());
    }
    context->players = players;
    if (context->spec.party) party_layout::open_first_cards(*context, restored, settings.first_open);

    register_hooks(context);
    context->sounds = qel_reactive::Signal<bool>(settings.switches.sounds);
    context->vibrations = qel_reactive::Signal<bool>(settings.switches.vibrations);
    keep_settings_stored(context);

    return root_piece(context);
}

}  // namespace detail

}  // namespace gamekit::board_game
