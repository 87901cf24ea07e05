// The page: the opening (settings, statistics, saved game or a first deal), the hooks through which
// the kit saves, pauses and resets it, the table's input and frames, and the pieces of the screen.

#include "solitaire/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "solitaire/descriptor.hpp"
#include "solitaire/draw.hpp"
#include "solitaire/records.hpp"
#include "solitaire/save.hpp"
#include "solitaire/storage.hpp"
#include "solitaire/texts.hpp"
#include "element_ids.hpp"

SOL_ID("sol_pause");
SOL_ID("sol_score");
SOL_ID("sol_time");
SOL_ID("sol_moves");
SOL_ID("sol_canvas");
SOL_ID("sol_hint");
SOL_ID("sol_undo");

namespace solitaire {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kStatusColour{1, 1, 1, 1};
constexpr Rgba kScoreColour{1.0, 0.84, 0.25, 1};
constexpr Rgba kAccent{0.03, 0.22, 0.14, 1.0};

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("solitaire", {.save = "v1", .records = "stats", .reset = "stats"});
    return game;
}

void notify_all(Screen& screen) {
    screen.table_trigger.notify();
    screen.motion_trigger.notify();
    screen.status_trigger.notify();
}

// Hint and Undo are live: a game in play, no deal pending, no finish running, no celebration.
bool table_live(const Play& play) {
    const TableState& t = play.table;
    return !t.game.won && !t.deal_pending() && !t.autoplay && !t.celebration;
}

void on_input(Screen& screen, InputResult result) {
    Reaction reaction = feedback(*screen.play.borrow_mut(), result);
    react(screen, std::move(reaction));
}

void handle_event(const ScreenPtr& screen, const qel_core::NativeEvent& event) {
    using qel_core::EventKind;
    if (event.kind == EventKind::SizeChanged) {
        // The size the pointer, the flights and the celebration work in, as drawing does.
        const auto* size = event.as<qel_core::event::Pair>();
        if (size && size->first > 0 && size->second > 0)
            screen->play.borrow_mut()->table.set_canvas(size->first, size->second);
        return;
    }
    if (event.kind == EventKind::Key) {
        const auto* key = event.as<qel_core::event::Key>();
        if (!key || key->phase == qel_core::event::KeyPhase::Released) return;
        const bool repeat = key->phase == qel_core::event::KeyPhase::Repeated;
        if (key->name == "Escape") {
            // A held Escape would open and close the menu at the repeat rate.
            if (!repeat) toggle_pause(*screen);
            return;
        }
        if (screen->overlay.showing()) return;
        InputResult result = on_key(*screen->play.borrow_mut(), key->name, repeat);
        on_input(*screen, std::move(result));
        return;
    }
    if (event.kind == EventKind::Hover) {
        const auto* hover = event.as<qel_core::event::Hover>();
        if (!hover) return;
        std::optional<Point> at;
        if (hover->phase != qel_core::event::HoverPhase::Left) at = Point{hover->x, hover->y};
        if (hover_at(*screen->play.borrow_mut(), at)) screen->motion_trigger.notify();
        return;
    }
    if (screen->overlay.showing()) return;
    if (event.kind == EventKind::Tap) {
        const auto* point = event.as<qel_core::event::Point>();
        if (!point) return;
        Reaction ended = finish_celebration(*screen->play.borrow_mut());
        if (ended.overlay) {
            react(*screen, std::move(ended));
            return;
        }
        InputResult result = on_tap(*screen->play.borrow_mut(), point->x, point->y);
        on_input(*screen, std::move(result));
        return;
    }
    if (event.kind == EventKind::Drag) {
        const auto* drag = event.as<qel_core::event::Drag>();
        if (!drag) return;
        switch (drag->phase) {
            case qel_core::event::GesturePhase::Began: {
                const double px = drag->x - drag->dx;
                const double py = drag->y - drag->dy;
                bool started = false;
                {
                    auto play = screen->play.borrow_mut();
                    started = begin_drag(*play, px, py);
                    if (started) (void)drag_to(*play, drag->x, drag->y);
                }
                if (started) {
                    Reaction reaction;
                    reaction.sounds.push_back(kPickupSound);
                    reaction.redraw_all();
                    react(*screen, std::move(reaction));
                }
                break;
            }
            case qel_core::event::GesturePhase::Changed: {
                Reaction reaction = drag_to(*screen->play.borrow_mut(), drag->x, drag->y);
                react(*screen, std::move(reaction));
                break;
            }
            case qel_core::event::GesturePhase::Ended: {
                bool dragging = false;
                {
                    auto play = screen->play.borrow_mut();
                    dragging = play->table.drag.has_value();
                    if (dragging) (void)drag_to(*play, drag->x, drag->y);
                }
                if (!dragging) return;
                InputResult result = end_drag(*screen->play.borrow_mut());
                on_input(*screen, std::move(result));
                break;
            }
        }
    }
}

// The felt and the cards lying still: redrawn only when the scene key changes.
BoxedPiece still_layer(const ScreenPtr& screen) {
    BoxedPiece layer = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen->table_trigger.track();
        auto play = screen->play.borrow();
        draw_felt(painter, width, height);
        draw_table_layer(painter, play->table, width, height);
    });
    return Decorated(std::move(layer)).expand(Axis::Both).boxed();
}

// Everything that moves, over the still layer; it takes the table's input.
BoxedPiece motion_layer(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->motion_trigger.track();
        auto play = screen->play.borrow();
        draw_motion_layer(painter, play->table, width, height, [](std::string_view key) { return resolved(key); });
    };
    piece.on_mount.emplace_back([screen](NodeId node) {
        // A click turns the stock and sends a card home; a drag moves cards.
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Tap, false);
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Drag, true);
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Hover, true);
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, [screen](const qel_core::NativeEvent& event) {
            qel_reactive::untrack([&] { handle_event(screen, event); });
        });
    });
    BoxedPiece table = gamekit::decorate::focused(canvas::canvas_piece(std::move(piece)), screen->table_focus);
    // Labelled before it expands: the name goes on the element that takes the clicks.
    return Decorated(std::move(table))
        .accessibility_label(text("sol_table_a11y"))
        .expand(Axis::Both)
        .element_id(ElementId::from_static("sol_canvas"))
        .boxed();
}

BoxedPiece table_canvas(const ScreenPtr& screen) {
    BoxedPiece layers = qel_pieces::make_piece(
        [still = still_layer(screen), moving = motion_layer(screen)](const NodeId& parent) mutable {
            return qel_pieces::containers::overlay(qel_pieces::containers::OverlayOptions{}, std::move(still),
                                                   std::move(moving))
                .build(parent);
        });
    return Decorated(std::move(layers)).expand(Axis::Both).boxed();
}

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(chrome::status_cell(
        gamekit::label_gk_score(),
        [screen] {
            screen->status_trigger.track();
            return std::to_string(static_cast<std::int64_t>(std::round(screen->play.borrow()->table.shown_score)));
        },
        kScoreColour, ElementId::from_static("sol_score")));
    cells.push_back(chrome::status_cell(
        text("sol_time"),
        [screen] {
            screen->status_trigger.track();
            return time_text(screen->play.borrow()->table.game.elapsed);
        },
        kStatusColour, ElementId::from_static("sol_time")));
    cells.push_back(chrome::status_cell(
        text("sol_moves"),
        [screen] {
            screen->status_trigger.track();
            return std::to_string(screen->play.borrow()->table.game.moves);
        },
        kStatusColour, ElementId::from_static("sol_moves")));
    return chrome::status_row(std::move(cells));
}

BoxedPiece icon_button(const ScreenPtr& screen, LocalizedText label, ElementId id,
                       std::function<bool(const Play&)> enabled,
                       void (*glyph)(canvas::Painter&, Rgba, double, double, double), std::function<void()> action) {
    BoxedPiece icon =
        gamekit::decorate::canvas_of([screen, enabled, glyph](canvas::Painter& painter, double width, double height) {
            screen->status_trigger.track();
            // White, dimmed while the button does nothing.
            const Rgba ink{1, 1, 1, enabled(*screen->play.borrow()) ? 0.8 : 0.3};
            glyph(painter, ink, width / 2, height / 2, 24);
        });
    return Decorated(std::move(icon))
        .tap_action(gamekit::hook_of([screen, enabled, action = std::move(action)] {
            if (screen->overlay.showing() || !enabled(*screen->play.borrow())) return;
            action();
            // The press focused the button: the table takes the keys back, so that Backspace
            // after a click on Undo undoes again. Set even when the flag still reads true.
            screen->table_focus.set(false);
            screen->table_focus.set(true);
        }))
        .accessibility_label(std::move(label))
        .frame(44, 44)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece buttons_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> parts;
    parts.push_back(icon_button(screen, text("sol_hint"), ElementId::from_static("sol_hint"), table_live,
                                draw_hint_glyph, [screen] {
                                    Reaction reaction = start_hint(*screen->play.borrow_mut());
                                    react(*screen, std::move(reaction));
                                }));
    parts.push_back(icon_button(
        screen, gamekit::label_gk_undo(), ElementId::from_static("sol_undo"),
        [](const Play& play) { return table_live(play) && !play.table.game.history.empty(); }, draw_undo_glyph,
        [screen] {
            Reaction reaction = undo_move(*screen->play.borrow_mut());
            react(*screen, std::move(reaction));
        }));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 12,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(8, 8, 8, 8)
        .boxed();
}

bool frame(Screen& screen, const qel_core::frame::FrameTick& tick) {
    Reaction reaction = on_frame(*screen.play.borrow_mut(), tick.delta.as_seconds());
    react(screen, std::move(reaction));
    return screen.overlay.showing() || !needs_frames(*screen.play.borrow());
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.background = kAccent;
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("sol_pause"), [screen] {
        pause(*screen);
        gamekit::play_sound(screen->sounds.get_untracked(), screen->vibrations.get_untracked(), gamekit::SOUND_SELECT);
    });
    parts.content.push_back(
        chrome::game_screen(std::move(top), status_row(screen), table_canvas(screen), buttons_row(screen)));
    parts.wants_frames = [screen] {
        screen->table_trigger.track();
        screen->motion_trigger.track();
        (void)screen->overlay.get();
        return !screen->overlay.showing() && needs_frames(*screen->play.borrow());
    };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& tick) { return frame(*screen, tick); };
    gamekit::screen::set_cards(parts, screen->overlay, [screen](Overlay overlay) { return card_for(screen, overlay); });
    parts.board_focus = screen->table_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

void set_overlay(Screen& screen, Overlay overlay) {
    if (overlay == Overlay::None) {
        screen.overlay.close();
        screen.table_focus.set(true);
    } else {
        screen.overlay.open(overlay);
    }
    notify_all(screen);
}

void react(Screen& screen, Reaction reaction) {
    for (const gamekit::SoundEffect& sound : reaction.sounds) {
        if (sound.path.view().empty()) continue;  // a vibration alone: nothing vibrates here
        gamekit::play_sound(screen.sounds.get_untracked(), screen.vibrations.get_untracked(), sound);
    }
    if (reaction.store_stats) gamekit::store(kStatsKey, screen.play.borrow()->stats);
    if (reaction.remove_save) gamekit::remove_save(kGameKey);
    if (reaction.overlay) set_overlay(screen, *reaction.overlay);
    if (reaction.table_changed) screen.table_trigger.notify();
    if (reaction.motion_changed) screen.motion_trigger.notify();
    if (reaction.status_changed) screen.status_trigger.notify();
}

void store_settings(const Screen& screen) {
    Settings settings{.sounds = screen.sounds.get_untracked(),
                      .vibrations = screen.vibrations.get_untracked(),
                      .instructions_shown = true,
                      .winnable = screen.winnable.get_untracked()};
    gamekit::store(kSettingsKey, settings);
}

void pause(Screen& screen) {
    if (screen.overlay.showing()) return;
    cancel_drag(screen.play.borrow_mut()->table);
    set_overlay(screen, Overlay::PauseMenu);
}

void toggle_pause(Screen& screen) {
    const Overlay shown = screen.overlay.get_untracked();
    if (shown == Overlay::None) {
        pause(screen);
    } else if (shown == Overlay::PauseMenu) {
        set_overlay(screen, Overlay::None);
    }
}

void start_new_game(Screen& screen, DrawMode mode) {
    Reaction reaction = new_game(*screen.play.borrow_mut(), mode, gamekit::seed(), screen.winnable.get_untracked());
    react(screen, std::move(reaction));
}

BoxedPiece open_screen() {
    const Settings settings = gamekit::load_settings_or_defaults<Settings>(kSettingsKey);
    auto screen = std::make_shared<Screen>();
    screen->table_trigger = qel_reactive::create_trigger();
    screen->motion_trigger = qel_reactive::create_trigger();
    screen->status_trigger = qel_reactive::create_trigger();
    screen->sounds = qel_reactive::Signal<bool>(settings.sounds);
    screen->vibrations = qel_reactive::Signal<bool>(settings.vibrations);
    screen->winnable = qel_reactive::Signal<bool>(settings.winnable);
    bool won = false;
    {
        auto play = screen->play.borrow_mut();
        play->stats = gamekit::load<Stats>(kStatsKey).value_or(Stats{});
        std::optional<Game> restored;
        if (std::optional<SaveState> saved = load_saved_game(kGameKey)) restored = Game::from_save(std::move(*saved));
        if (restored) {
            won = restored->won;
            restore_game(*play, std::move(*restored));
        } else {
            // A fresh table always deals Turn One; the stored null of a pending deal lands here too.
            begin_deal(play->table, DrawMode::One, gamekit::seed(), settings.winnable);
        }
    }
    gamekit::register_save_hook(kGameKey, screen, [](const Screen& state) {
        auto play = state.play.borrow();
        StoredGame document;
        if (!play->table.deal_pending()) document = SaveState::of(play->table.game);
        return document;
    });
    gamekit::preload_sounds(descriptor().sounds);
    gamekit::screen::register_hooks(kGameKey, kStatsKey,
                                    {
                                        .pause = [screen] { pause(*screen); },
                                        .reset_records =
                                            [screen] {
                                                screen->play.borrow_mut()->stats.reset();
                                                notify_all(*screen);
                                            },
                                    });
    // The settings are kept stored with every change of a switch, and at once, so the instructions
    // count as shown from the first opening on.
    gamekit::screen::store_on_change({screen->sounds, screen->vibrations, screen->winnable},
                                     [screen] { store_settings(*screen); });
    if (!settings.instructions_shown) {
        screen->overlay.open(Overlay::InstructionsCard);
    } else if (won) {
        screen->overlay.open(Overlay::WinCard);
    }
    return page(screen);
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_home_tile); }

bool reset_records() { return documents().reset_records().cleared; }

}  // namespace solitaire
