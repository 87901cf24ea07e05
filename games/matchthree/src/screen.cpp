// The page: the settings and the saved level loaded through the kit, the hooks through which the
// kit stores and pauses it, the two effects on the settings, and the pieces of the screen.

#include "matchthree/screen.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "matchthree/descriptor.hpp"
#include "matchthree/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

MT_ID("mt_pause");
MT_ID("mt_level");
MT_ID("mt_score");
MT_ID("mt_moves");
MT_ID("mt_goal");
GAMEKIT_KEYED_ELEMENT_ID("matchthree", "mt_goal_row");
MT_ID("mt_to_go");
MT_ID("mt_board");
MT_ID("mt_status");
MT_ID("mt_hint");
MT_ID("mt_map");

namespace matchthree {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kCellScoreBlue{158.0 / 255, 191.0 / 255, 233.0 / 255, 1};
constexpr Rgba kChipMint{135.0 / 255, 244.0 / 255, 209.0 / 255, 1};
constexpr Rgba kChipLavender{212.0 / 255, 200.0 / 255, 233.0 / 255, 1};

// A line of text read again whenever what it reads changes (the screen's `changed`, the language),
// centred, in the colour read the same way: a label, so it reads as text to automation and to
// assistive technology.
BoxedPiece text_line(std::function<std::string()> read, std::function<Rgba()> colour, qel_spec::TextStyleKind kind,
                     canvas::FontWeight weight, ElementId id) {
    qel_pieces::leaves::Label piece(qel_pieces::Text::dynamic(std::move(read)));
    piece.style.font = kind;
    piece.style.weight = weight;
    piece.colour = qel_pieces::Source<canvas::Color>::from_fn(
        [colour = std::move(colour)] { return canvas::Color::literal(colour()); });
    piece.alignment = qel_pieces::leaves::TextAlignment::Center;
    piece.wrap = true;
    BoxedPiece line = qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return qel_pieces::leaves::mount_label(std::move(piece), parent);
    });
    return Decorated(std::move(line)).element_id(std::move(id)).boxed();
}

void handle_board_event(const ScreenPtr& screen, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        Screen& s = *screen;
        if (event.kind == qel_core::EventKind::Drag) {
            if (const auto* drag = event.as<qel_core::event::Drag>())
                on_board_drag(s, drag->phase, drag->x, drag->y, drag->dx, drag->dy);
        } else if (event.kind == qel_core::EventKind::Pan) {
            if (const auto* pan = event.as<qel_core::event::Pan>()) on_board_scroll(s, pan->phase, pan->dx, pan->dy);
        } else if (event.kind == qel_core::EventKind::Tap) {
            const auto* point = event.as<qel_core::event::Point>();
            if (!point || s.busy_until > s.clock) return;
            if (std::optional<std::size_t> cell = cell_at(s, point->x, point->y)) on_board_tap(s, *cell);
        } else if (event.kind == qel_core::EventKind::Key) {
            const auto* key = event.as<qel_core::event::Key>();
            if (key && key->phase != qel_core::event::KeyPhase::Released) on_board_key(s, key->name);
        } else if (event.kind == qel_core::EventKind::SizeChanged) {
            if (const auto* size = event.as<qel_core::event::Pair>()) {
                s.canvas_w = size->first;
                s.canvas_h = size->second;
            }
        }
    });
}

BoxedPiece board_canvas(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->changed.track();
        screen->theme.get();
        draw_board(*screen, painter, width, height);
    };
    // A touchpad's two-finger scroll drags too.
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece),
        {qel_core::gesture::GestureKind::Tap, qel_core::gesture::GestureKind::Drag,
         qel_core::gesture::GestureKind::Pan},
        [screen](const qel_core::NativeEvent& event) { handle_board_event(screen, event); }, screen->board_active);
    return Decorated(std::move(board))
        .accessibility_label(text("mt_board_a11y"))
        .element_id(ElementId::from_static("mt_board"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece status_cell(const ScreenPtr& screen, LocalizedText caption, int kind, Rgba colour, ElementId id) {
    return chrome::status_cell(
        std::move(caption), [screen, kind] { return status_value(*screen, kind); }, colour, std::move(id));
}

// The moves left: the kit's cell in the low-moves colour, scaled about its centre by the pulse.
BoxedPiece moves_cell(const ScreenPtr& screen) {
    qel_pieces::WrappedPiece cell;
    cell.inner = chrome::status_cell(
        text("mt_moves"), [screen] { return status_value(*screen, 1); },
        [screen] {
            return status_value_color(*screen, 1, Rgba{1, 1, 1, 1});
        },
        ElementId::from_static("mt_moves"));
    cell = qel_pieces::decorators::transform(
        std::move(cell), qel_pieces::Source<qel_core::tree::ViewTransform>::from_fn([screen] {
            double k = pulse_moves_scale(*screen);
            return qel_core::tree::ViewTransform{.sx = k, .sy = k, .ax = 0.5, .ay = 0.5};
        }));
    return qel_pieces::make_piece([cell = std::move(cell)](const NodeId& parent) mutable {
        return qel_pieces::build_with_modifiers(std::move(cell), parent);
    });
}

BoxedPiece header(const ScreenPtr& screen) {
    std::vector<BoxedPiece> parts;
    parts.push_back(text_line([screen] { return level_line(*screen); },
                              [] {
                                  return Rgba{1, 1, 1, 0.8};
                              },
                              qel_spec::TextStyleKind::Emphasis, canvas::FontWeight::Bold,
                              ElementId::from_static("mt_level")));
    std::vector<BoxedPiece> cells;
    cells.push_back(
        status_cell(screen, gamekit::label_gk_score(), 0, kCellScoreBlue, ElementId::from_static("mt_score")));
    cells.push_back(moves_cell(screen));
    cells.push_back(status_cell(screen, text("mt_goals"), 2, kChipMint, ElementId::from_static("mt_goal")));
    parts.push_back(chrome::status_row(std::move(cells)));
    parts.push_back(goal_list(screen, "mt_goal_row"));
    parts.push_back(text_line([screen] { return goal_summary(*screen).first; },
                              [screen] { return goal_summary(*screen).second; }, qel_spec::TextStyleKind::Detail,
                              canvas::FontWeight::Unset, ElementId::from_static("mt_to_go")));
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 6, qel_core::layout::CrossAlignment::Center,
                                    std::move(parts));
}

// A button under the board: its caption padded by 10 on a dark rounded plate at least 90 wide.
BoxedPiece footer_button(LocalizedText title, ElementId id, std::function<void()> action) {
    BoxedPiece caption =
        Decorated(gamekit::decorate::label(title, {.kind = qel_spec::TextStyleKind::Emphasis,
                                                   .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                   .colour = Rgba{1, 1, 1, 1}}))
            .padding(10, 10, 10, 10)
            .boxed();
    return Decorated(std::move(caption))
        .min_width(90)
        .background(Rgba{52.0 / 255, 48.0 / 255, 71.0 / 255, 1})
        .rounded_corners(10)
        .tap_action(gamekit::hook_of(std::move(action)))
        .accessibility_label(std::move(title))
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece footer(const ScreenPtr& screen) {
    std::vector<BoxedPiece> buttons;
    buttons.push_back(footer_button(text("mt_hint"), ElementId::from_static("mt_hint"),
                                    [screen] { qel_reactive::untrack([&] { show_hint(*screen); }); }));
    buttons.push_back(footer_button(text("mt_levels"), ElementId::from_static("mt_map"), [screen] {
        qel_reactive::untrack([&] {
            screen->return_card = screen->overlay.get_untracked();
            set_overlay(*screen, Card::LevelMap);
        });
    }));
    std::vector<BoxedPiece> parts;
    parts.push_back(text_line([screen] { return status_line(*screen); },
                              [screen] { return status_line_color(*screen); }, qel_spec::TextStyleKind::Body,
                              canvas::FontWeight::Unset, ElementId::from_static("mt_status")));
    parts.push_back(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 24,
                                             qel_core::layout::CrossAlignment::Center, std::move(buttons)));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 8,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(12, 12, 12, 12)
        .boxed();
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.background = Rgba{24.0 / 255, 19.0 / 255, 46.0 / 255, 1};
    BoxedPiece top = chrome::top_bar(text("nav_matchthree"), ElementId::from_static("mt_pause"),
                                     [screen] { qel_reactive::untrack([&] { set_overlay(*screen, Card::Pause); }); });
    parts.content.push_back(chrome::game_screen(std::move(top), header(screen), board_canvas(screen), footer(screen)));
    // Frames run only while no card is up and the board has something to show.
    parts.wants_frames = [screen] {
        screen->changed.track();
        if (screen->overlay.get() != Card::None) return false;
        return qel_reactive::untrack([&] { return needs_frames(*screen); });
    };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) {
        return qel_reactive::untrack([&] {
            if (screen->overlay.get_untracked() != Card::None || !needs_frames(*screen)) return true;
            frame_tick(*screen, gamekit::frame_step(frame.delta.as_seconds()));
            return screen->overlay.get_untracked() != Card::None || !needs_frames(*screen);
        });
    };
    parts.card = [screen] { return static_cast<std::uint8_t>(screen->overlay.get()); };
    parts.card_for = [screen](std::uint8_t value) { return card_for(screen, static_cast<Card>(value)); };
    parts.board_focus = screen->board_active;
    return gamekit::screen::page(std::move(parts));
}

Settings load_settings() {
    if (std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey)) return *stored;
    Settings fresh;
    fresh.shell = gamekit::default_feedback();
    fresh.shell.instructions_shown = false;
    return fresh;
}

}  // namespace

BoxedPiece open_screen() {
    Settings settings = load_settings();
    auto screen = std::make_shared<Screen>();
    std::optional<Save> stored = gamekit::load<Save>(kSaveKey);
    *screen->save.borrow_mut() = restore_or_start(stored, gamekit::seed());
    screen->overlay = qel_reactive::Signal<Card>(Card::None);
    screen->changed = qel_reactive::create_trigger();
    screen->board_active = qel_reactive::Signal<bool>(true);
    screen->sounds = qel_reactive::Signal<bool>(settings.shell.sounds);
    screen->vibrations = qel_reactive::Signal<bool>(settings.shell.vibrations);
    screen->reduced = qel_reactive::Signal<bool>(settings.reduced);
    screen->theme = qel_reactive::Signal<Theme>(settings.theme);

    gamekit::preload_sounds(descriptor().sounds);
    // The theme: the bursts start over in the new look, the effects take its calm form or leave it.
    qel_reactive::Effect theme_watcher([screen] {
        Theme theme = screen->theme.get();
        qel_reactive::untrack([&] {
            screen->bursts.particles.clear();
            screen->bursts.calm = theme == Theme::Stones;
            fx::set_calm(screen->effects, theme == Theme::Stones);
            screen->changed.notify();
        });
    });
    gamekit::register_save_hook(kSaveKey, screen, [](const Screen& state) { return *state.save.borrow(); });
    gamekit::register_pause_hook(kSaveKey, gamekit::hook_of([screen] {
                                     if (screen->overlay.get_untracked() != Card::None) return;
                                     set_overlay(*screen, Card::Pause);
                                 }));
    // Stored at once (so the instructions count as shown from now on) and after every change.
    qel_reactive::Effect settings_writer([screen] {
        Settings current;
        current.shell.sounds = screen->sounds.get();
        current.shell.vibrations = screen->vibrations.get();
        current.shell.instructions_shown = true;
        current.reduced = screen->reduced.get();
        current.theme = screen->theme.get();
        qel_reactive::untrack([&] { gamekit::store(kSettingsKey, current); });
    });
    if (!settings.shell.instructions_shown) {
        screen->return_card = Card::None;
        set_overlay(*screen, Card::Help);
    }
    return page(screen);
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_tile); }

BoxedPiece home_tile() {
    return Decorated(gamekit::still_home_tile(descriptor()))
        .background(Rgba{24.0 / 255, 19.0 / 255, 46.0 / 255, 1})
        .boxed();
}

}  // namespace matchthree
