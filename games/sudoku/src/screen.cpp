// The page: the opening sequence, the hooks through which the kit saves, pauses and resets the game,
// and the pieces of the screen (key layer, board, status row, controls) with their arrangements.

#include "sudoku/screen.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "sudoku/descriptor.hpp"
#include "sudoku/draw.hpp"
#include "sudoku/save.hpp"
#include "sudoku/texts.hpp"
#include "element_ids.hpp"
#include "pieces.hpp"

SU_ID("su_backdrop");
SU_ID("su_page");
SU_ID("su_pause");
SU_ID("su_board");
SU_ID("su_pause_cover");
SU_KEYED_ID("su_cell");
SU_KEYED_ID("su_key");
SU_ID("su_keypad");
SU_ID("su_notes");
SU_ID("su_hint");
SU_ID("su_undo");
SU_ID("su_redo");
SU_ID("su_checkpoint");
SU_ID("su_commit");
SU_ID("su_revert");
SU_ID("su_difficulty");
SU_ID("su_time");

namespace sudoku {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace containers = qel_pieces::containers;
namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kTimeColour{0.60, 0.75, 0.95, 1.0};
constexpr Rgba kGivenUpTimeColour{1.0, 0.55, 0.55, 1.0};
// The control panel's sizes: buttons 32:49, keys square, the keypad as high as two buttons.
constexpr double kButtonWidth = 64;
constexpr double kButtonHeight = 98;
constexpr double kKeySize = 64;
constexpr double kKeyGap = 6;

std::vector<BoxedPiece> pieces_of(BoxedPiece a, BoxedPiece b) {
    std::vector<BoxedPiece> list;
    list.push_back(std::move(a));
    list.push_back(std::move(b));
    return list;
}

BoxedPiece column(double spacing, std::vector<BoxedPiece> children) {
    return gamekit::decorate::stack(containers::Axis::Vertical, spacing, CrossAlignment::Center, std::move(children));
}

BoxedPiece row(double spacing, std::vector<BoxedPiece> children) {
    return gamekit::decorate::stack(containers::Axis::Horizontal, spacing, CrossAlignment::Center, std::move(children));
}

// A canvas that tracks the board and the digit font.
BoxedPiece board_canvas(const ScreenPtr& screen,
                        std::function<void(canvas::Painter&, const Game&, DigitFont, double, double)> draw) {
    return gamekit::decorate::canvas_of([screen, draw = std::move(draw)](canvas::Painter& painter, double w, double h) {
        screen->board_changed.track();
        DigitFont font = settings_signal().get();
        draw(painter, *screen->game.borrow(), font, w, h);
    });
}

// --- the board ------------------------------------------------------------------------------------

BoxedPiece cell_piece(const ScreenPtr& screen, std::size_t cell) {
    std::size_t r = cell / 9;
    std::size_t c = cell % 9;
    BoxedPiece drawn = board_canvas(screen, [cell](canvas::Painter& painter, const Game& game, DigitFont font, double w,
                                                   double h) { draw_cell(painter, game, cell, w, h, font); });
    BoxedPiece cell_canvas = Decorated(with_keys(std::move(drawn), screen))
                                 .tap_action(gamekit::hook_of([screen, cell] { on_cell_tap(*screen, cell); }))
                                 .accessibility_label(cell_label(r + 1, c + 1))
                                 .element_id(ElementId("su_cell:" + std::to_string(cell)))
                                 .boxed();
    return Decorated(aspect(std::move(cell_canvas), 1.0)).expand(Axis::Width).boxed();
}

BoxedPiece pause_cover(const ScreenPtr& screen) {
    return qel_pieces::make_piece([screen](const NodeId& parent) {
        structure::ConditionalRegion region;
        region.condition = structure::shared_fn([screen] {
            screen->board_changed.track();
            auto game = screen->game.borrow();
            return game->paused && !game->complete && !game->given_up;
        });
        region.then_branch = structure::shared_fn([] {
            return qel_pieces::ChildBuilder(Decorated(gamekit::decorate::canvas_of(draw_pause_cover))
                                                .expand(Axis::Both)
                                                .input_sink()
                                                .element_id(ElementId::from_static("su_pause_cover"))
                                                .boxed());
        });
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece board_view(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    for (std::size_t r = 0; r < 9; ++r) {
        std::vector<BoxedPiece> cells;
        for (std::size_t c = 0; c < 9; ++c) cells.push_back(cell_piece(screen, r * 9 + c));
        rows.push_back(Decorated(row(0, std::move(cells))).expand(Axis::Width).boxed());
    }
    // Column 0 is the left one in every language: the grid is not text, and its notes and the
    // keypad count 1 2 3 from the left too.
    BoxedPiece grid = Decorated(column(0, std::move(rows)))
                          .expand(Axis::Both)
                          .padding(4, 4, 4, 4)
                          .element_id(ElementId::from_static("su_board"))
                          .left_to_right()
                          .boxed();
    std::vector<BoxedPiece> layers;
    layers.push_back(Decorated(gamekit::decorate::canvas_of(draw_panel)).expand(Axis::Both).boxed());
    layers.push_back(std::move(grid));
    layers.push_back(pause_cover(screen));
    BoxedPiece square = Decorated(aspect(overlay(std::move(layers)), 1.0)).max_width(350).boxed();
    std::vector<BoxedPiece> centred;
    centred.push_back(std::move(square));
    // The square sits in the middle of all the room it is given.
    return Decorated(overlay(std::move(centred))).expand(Axis::Both).boxed();
}

// --- the status row -------------------------------------------------------------------------------

BoxedPiece status_row(const ScreenPtr& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(chrome::status_cell(
        gamekit::label_gk_level(),
        [screen] {
            screen->board_changed.track();
            return qel_localization_ui::resolve(difficulty_label(screen->game.borrow()->difficulty));
        },
        [screen] {
            screen->board_changed.track();
            return difficulty_colour(screen->game.borrow()->difficulty);
        },
        ElementId::from_static("su_difficulty")));
    cells.push_back(chrome::status_cell(
        text("su_time"),
        [screen] {
            screen->board_changed.track();
            screen->clock_changed.track();
            auto game = screen->game.borrow();
            if (game->given_up) return qel_localization_ui::resolve(gamekit::label_gk_game_over());
            return time_text(whole_seconds(game->elapsed_secs));
        },
        [screen] {
            screen->board_changed.track();
            return screen->game.borrow()->given_up ? kGivenUpTimeColour : kTimeColour;
        },
        ElementId::from_static("su_time")));
    return chrome::status_row(std::move(cells));
}

// --- the controls ---------------------------------------------------------------------------------

// A tool button drawn from the game, its label read when it is built (a keyed region rebuilds it
// when the text changes).
BoxedPiece tool_button(const ScreenPtr& screen, Glyph glyph, std::function<LocalizedText(const Game&)> label,
                       ElementId id, std::function<void(Screen&)> action) {
    BoxedPiece drawn = board_canvas(screen, [glyph](canvas::Painter& painter, const Game& game, DigitFont, double w,
                                                    double h) { draw_tool_button(painter, game, glyph, w, h); });
    // The label says what the button shows ("Hint (2)", "Notes ✓"), so it follows the game.
    BoxedPiece spoken = labelled(Decorated(with_keys(std::move(drawn), screen))
                                     .tap_action(gamekit::hook_of([screen, action] { action(*screen); }))
                                     .boxed(),
                                 [screen, label = std::move(label)] {
                                     screen->board_changed.track();
                                     return qel_localization_ui::resolve(label(*screen->game.borrow()));
                                 });
    return Decorated(std::move(spoken)).element_id(std::move(id)).frame(kButtonWidth, kButtonHeight).boxed();
}

BoxedPiece split_half(const ScreenPtr& screen, Glyph glyph, LocalizedText label, bool leading, ElementId id,
                      bool (*disabled)(const Game&), std::function<void(Screen&)> action) {
    BoxedPiece drawn = board_canvas(
        screen,
        [glyph, label, leading, disabled](canvas::Painter& painter, const Game& game, DigitFont, double w, double h) {
            draw_split_half(painter, label, disabled(game), leading, glyph, w, h);
        });
    return Decorated(with_keys(std::move(drawn), screen))
        .tap_action(gamekit::hook_of([screen, action] { action(*screen); }))
        .accessibility_label(std::move(label))
        .element_id(std::move(id))
        .frame(kButtonWidth, kButtonHeight / 2)
        .boxed();
}

LocalizedText fixed_label(const char* key) { return text(key); }

BoxedPiece notes_button(const ScreenPtr& screen) {
    return tool_button(
        screen, Glyph::Pencil, [](const Game& game) { return text(game.notes_mode ? "su_notes_on" : "su_notes"); },
        ElementId::from_static("su_notes"), on_toggle_notes);
}

BoxedPiece hint_button(const ScreenPtr& screen) {
    return tool_button(
        screen, Glyph::Bulb, [](const Game& game) { return hint_label(game.difficulty, game.hints_remaining); },
        ElementId::from_static("su_hint"), on_hint);
}

BoxedPiece undo_slot(const ScreenPtr& screen) {
    return either(
        [screen] {
            screen->board_changed.track();
            auto game = screen->game.borrow();
            return game->in_play() && game->cursor < game->history.size();
        },
        [screen] {
            return column(0, pieces_of(split_half(screen, Glyph::Undo, text("su_undo"), true,
                                                  ElementId::from_static("su_undo"), undo_disabled, on_undo),
                                       split_half(screen, Glyph::Redo, text("su_redo"), false,
                                                  ElementId::from_static("su_redo"), redo_disabled, on_redo)));
        },
        [screen] {
            return tool_button(
                screen, Glyph::Undo, [](const Game&) { return fixed_label("su_undo"); },
                ElementId::from_static("su_undo"), on_undo);
        });
}

BoxedPiece checkpoint_slot(const ScreenPtr& screen) {
    return either(
        [screen] {
            screen->board_changed.track();
            return screen->game.borrow()->checkpoint_active;
        },
        [screen] {
            return column(
                0, pieces_of(
                       split_half(screen, Glyph::Check, text("su_commit"), true, ElementId::from_static("su_commit"),
                                  checkpoint_pair_disabled, on_commit_checkpoint),
                       split_half(screen, Glyph::Cross, text("su_revert"), false, ElementId::from_static("su_revert"),
                                  checkpoint_pair_disabled, on_revert_checkpoint)));
        },
        [screen] {
            return tool_button(
                screen, Glyph::Flag, [](const Game&) { return fixed_label("su_checkpoint"); },
                ElementId::from_static("su_checkpoint"), on_set_checkpoint);
        });
}

BoxedPiece digit_key(const ScreenPtr& screen, std::uint8_t digit) {
    BoxedPiece drawn =
        board_canvas(screen, [digit](canvas::Painter& painter, const Game& game, DigitFont font, double w, double h) {
            draw_key(painter, game, digit, w, h, font);
        });
    BoxedPiece key = Decorated(with_keys(std::move(drawn), screen))
                         .tap_action(gamekit::hook_of([screen, digit] { on_digit(*screen, digit); }))
                         .accessibility_label(key_label(digit))
                         .element_id(ElementId("su_key:" + std::to_string(digit)))
                         .boxed();
    return Decorated(std::move(key)).frame(kKeySize, kKeySize).boxed();
}

BoxedPiece keypad(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    for (std::uint8_t r = 0; r < 3; ++r) {
        std::vector<BoxedPiece> keys;
        for (std::uint8_t c = 0; c < 3; ++c)
            keys.push_back(digit_key(screen, static_cast<std::uint8_t>(r * 3 + c + 1)));
        rows.push_back(row(kKeyGap, std::move(keys)));
    }
    // A number pad reads 1 2 3 from the left, as calculators and phone pads do in right-to-left
    // languages too.
    return Decorated(column(kKeyGap, std::move(rows)))
        .element_id(ElementId::from_static("su_keypad"))
        .left_to_right()
        .boxed();
}

BoxedPiece controls(const ScreenPtr& screen) {
    std::vector<BoxedPiece> parts;
    // 344 by 204: two columns of 64-wide buttons beside a keypad of 64-pixel keys.
    parts.push_back(column(8, pieces_of(notes_button(screen), hint_button(screen))));
    parts.push_back(keypad(screen));
    parts.push_back(column(8, pieces_of(undo_slot(screen), checkpoint_slot(screen))));
    return row(6, std::move(parts));
}

// --- the page -------------------------------------------------------------------------------------

BoxedPiece top_bar(const ScreenPtr& screen) {
    return chrome::top_bar(title(), ElementId::from_static("su_pause"), [screen] {
        if (screen->phase.showing()) return;
        pause(*screen);
        gamekit::play_sound(screen->sounds.get_untracked(), screen->vibrations.get_untracked(), gamekit::SOUND_SELECT);
    });
}

BoxedPiece stacked(const ScreenPtr& screen) {
    std::vector<BoxedPiece> children;
    children.push_back(top_bar(screen));
    children.push_back(status_row(screen));
    children.push_back(Decorated(board_view(screen)).padding(0, 8, 0, 8).expand(Axis::Both).boxed());
    children.push_back(Decorated(controls(screen)).padding(12, 12, 16, 12).boxed());
    return Decorated(column(0, std::move(children)))
        .element_id(ElementId::from_static("su_page"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece side_by_side(const ScreenPtr& screen) {
    BoxedPiece side =
        Decorated(column(0, pieces_of(status_row(screen), Decorated(controls(screen)).expand(Axis::Both).boxed())))
            .padding(0, 12, 8, 12)
            .expand(Axis::Both)
            .boxed();
    BoxedPiece body =
        Decorated(row(0, pieces_of(Decorated(board_view(screen)).padding(0, 8, 8, 8).expand(Axis::Both).boxed(),
                                   std::move(side))))
            .expand(Axis::Both)
            .boxed();
    return Decorated(column(0, pieces_of(top_bar(screen), std::move(body))))
        .element_id(ElementId::from_static("su_page"))
        .expand(Axis::Both)
        .boxed();
}

// The body in the arrangement the window's height calls for, rebuilt when it crosses 480.
BoxedPiece body(const ScreenPtr& screen) {
    return either(
        [] {
            return qel_core::ambient::current_size_classes().height_class == qel_core::ambient::HeightClass::Compact;
        },
        [screen] { return side_by_side(screen); }, [screen] { return stacked(screen); });
}

// The page's background, which is also its key layer: it holds the keyboard focus while play is on,
// so a screen reader meets it, and names it by the game.
BoxedPiece backdrop(const ScreenPtr& screen) {
    BoxedPiece drawn = with_keys(gamekit::decorate::canvas_of(draw_page_background), screen);
    drawn = Decorated(std::move(drawn)).accessibility_label(title()).boxed();
    BoxedPiece focused = gamekit::decorate::focused(std::move(drawn), screen->keyboard_focus);
    return Decorated(std::move(focused)).element_id(ElementId::from_static("su_backdrop")).expand(Axis::Both).boxed();
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.content.push_back(backdrop(screen));
    parts.content.push_back(body(screen));
    // The clock runs on frame ticks while play is on screen; a card or a finished game stops it.
    parts.wants_frames = [screen] {
        screen->board_changed.track();
        (void)screen->phase.get();
        return clock_runs(*screen);
    };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& tick) {
        return on_clock_tick(*screen, tick.delta.as_seconds());
    };
    gamekit::screen::set_cards(parts, screen->phase, [screen](Phase phase) { return card_for(screen, phase); });
    parts.board_focus = screen->keyboard_focus;
    return gamekit::screen::page(std::move(parts));
}

Settings stored_settings() {
    if (std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey)) return *stored;
    gamekit::GameSettings feedback = gamekit::default_feedback();
    return Settings::defaults(feedback.sounds, feedback.vibrations);
}

}  // namespace

Rgba difficulty_colour(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return {0.35, 0.75, 0.45, 1.0};
        case Difficulty::Medium:
            return {0.30, 0.60, 0.95, 1.0};
        case Difficulty::Hard:
            return {0.95, 0.55, 0.15, 1.0};
        case Difficulty::Expert:
            break;
    }
    return {0.90, 0.30, 0.40, 1.0};
}

qel_reactive::Signal<DigitFont> settings_signal() {
    // Created outside any page's scope, so it outlives the page that first asked for it.
    thread_local qel_reactive::Signal<DigitFont> font = qel_reactive::with_owner(
        qel_reactive::root_owner(), [] { return qel_reactive::Signal<DigitFont>(stored_settings().digit_font); });
    return font;
}

void store_settings(const Screen& screen) {
    Settings settings{.sounds = screen.sounds.get_untracked(),
                      .vibrations = screen.vibrations.get_untracked(),
                      .default_difficulty = screen.difficulty.get_untracked(),
                      .instructions_shown = true,
                      .digit_font = settings_signal().get_untracked()};
    gamekit::store(kSettingsKey, settings);
}

BoxedPiece open_screen() {
    Settings settings = stored_settings();
    auto screen = std::make_shared<Screen>();
    {
        auto game = screen->game.borrow_mut();
        *game = Game::fresh(gamekit::seed(), settings.default_difficulty);
        Records records = gamekit::load<Records>(kRecordsKey).value_or(Records{});
        game->best = records.best;
        game->solved = records.solved;
        if (std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey)) {
            // A document that reads but does not hold a playable game is dropped: the new one plays.
            if (!game->from_save(std::move(*saved))) gamekit::remove_save(kSaveKey);
        }
    }
    gamekit::register_save_hook(kSaveKey, screen,
                                [](const Screen& state) { return SaveState::from_game(*state.game.borrow()); });
    screen->board_changed = qel_reactive::create_trigger();
    screen->clock_changed = qel_reactive::create_trigger();
    screen->sounds = qel_reactive::Signal<bool>(settings.sounds);
    screen->vibrations = qel_reactive::Signal<bool>(settings.vibrations);
    screen->difficulty = qel_reactive::Signal<Difficulty>(settings.default_difficulty);
    screen->keyboard_focus = qel_reactive::Signal<bool>(true);
    gamekit::preload_sounds(descriptor().sounds);
    // The settings are stored at once, so the instructions count as shown from the first opening
    // on, and again whenever one of them changes.
    qel_reactive::Effect keep_stored([screen, font = settings_signal()] {
        (void)screen->sounds.get();
        (void)screen->vibrations.get();
        (void)screen->difficulty.get();
        (void)font.get();
        qel_reactive::untrack([&] { store_settings(*screen); });
    });
    if (!settings.instructions_shown) open_card(*screen, Phase::ReadingHelp);
    gamekit::screen::register_hooks(kSaveKey, kRecordsKey,
                                    {
                                        .pause =
                                            [screen] {
                                                if (screen->phase.showing() || !screen->game.borrow()->in_play())
                                                    return;
                                                pause(*screen);
                                            },
                                        .reset_records =
                                            [screen] {
                                                {
                                                    auto game = screen->game.borrow_mut();
                                                    game->best = BestTimes{};
                                                    game->solved = 0;
                                                }
                                                screen->board_changed.notify();
                                            },
                                    });
    return page(screen);
}

gamekit::StillTile tile_art() {
    gamekit::StillTile art;
    for (const DigitFont font : kDigitFonts) {
        art.forms.push_back([font](canvas::Painter& painter, const std::optional<qel_core::image::Image>& /*picture*/,
                                   double w, double h) { draw_tile_art(painter, font, w, h); });
    }
    // The stored setting is read only once the home screen draws the tile.
    art.form = [] {
        const DigitFont font = settings_signal().get();
        return static_cast<std::size_t>(std::find(kDigitFonts.begin(), kDigitFonts.end(), font) - kDigitFonts.begin());
    };
    return art;
}

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace sudoku
