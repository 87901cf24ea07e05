#pragma once
// The Match Three page and the entry points the app shell calls. Every handler, effect, card and
// hook of the page shares one record (`Screen`): the running level and the stars, the steps of the
// swap being animated, the pointer and keyboard state, and the effect layers. `changed` is bumped by
// every action and every frame that shows something new; the texts and the board follow it.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "matchthree/fx.hpp"
#include "gamekit/game_screen.hpp"
#include "matchthree/documents.hpp"
#include "matchthree/gesture.hpp"
#include "matchthree/model.hpp"
#include "matchthree/theme/theme.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace matchthree {

using qel_pieces::BoxedPiece;
using Rgba = qel_pieces::canvas::Rgba;

enum class Card : std::uint8_t { None = 0, Pause = 1, LevelMap = 2, Help = 3, Settings = 4, Result = 5 };

struct Hint {
    bool shown = false;
    std::size_t a = 0;
    std::size_t b = 0;
};

struct Screen {
    qel_reactive::Signal<Card> overlay{Card::None};
    qel_reactive::Trigger changed;
    // Bound both ways to the board's keyboard focus.
    qel_reactive::Signal<bool> board_active{true};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    qel_reactive::Signal<bool> reduced{false};
    qel_reactive::Signal<Theme> theme{Theme::Jewels};
    qel::BorrowCell<Save> save{"matchthree: the save is already borrowed"};
    // The steps of the swap being shown; the front one plays.
    std::deque<MoveStep> steps;
    double step_time = 0;
    double clock = 0;
    bool has_selection = false;
    std::size_t selected = 0;
    std::size_t cursor = 0;
    Hint hint;
    // The board canvas's size as its last resize reported it, for the pointer (painting writes
    // nothing here).
    double canvas_w = 0;
    double canvas_h = 0;
    gesture::Swipe drag;
    gesture::Swipe release;
    // A trackpad scroll on the board, played as a drag.
    bool scroll_active = false;
    double scroll_x = 0, scroll_y = 0, scroll_dx = 0, scroll_dy = 0;
    // Taps before this time on `clock` are ignored (the end of a drag is not a tap).
    double busy_until = 0;
    fx::Fx bursts;
    fx::Ambient effects;
    double idle = 0;
    double shake = 0;
    double flash = 0;
    Rgba flash_color{1, 1, 1, 1};
    Card return_card = Card::None;
};

using ScreenPtr = std::shared_ptr<Screen>;

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- geometry --------------------------------------------------------------------------------------

struct Geometry {
    double side = 0;
    double cell = 0;
    double x = 0;
    double y = 0;
};
// The board square centred in a canvas of w × h.
Geometry board_geometry(double w, double h);
// The cell under (x, y), exactly.
std::optional<std::size_t> cell_at(const Screen& screen, double x, double y);
// As `cell_at`, or the nearest cell for a point up to half a cell outside the board.
std::optional<std::size_t> drag_cell_at(std::optional<std::size_t> exact, const Screen& screen, double x, double y);

// --- texts and colours ------------------------------------------------------------------------------

std::string level_line(const Screen& screen);
// Cell 0 the score, 1 the moves left, 2 the goals met of all.
std::string status_value(const Screen& screen, int kind);
Rgba status_value_color(const Screen& screen, int kind, Rgba built);
std::string goal_name(const Screen& screen, std::size_t index);
std::string goal_count(const Screen& screen, std::size_t index);
Rgba goal_count_color(const Screen& screen, std::size_t index);
std::pair<std::string, Rgba> goal_summary(const Screen& screen);
std::string status_line(const Screen& screen);
Rgba status_line_color(const Screen& screen);
// The size of the moves value: pulsing while 1 to 5 moves are left.
double pulse_moves_scale(const Screen& screen);

// --- actions ----------------------------------------------------------------------------------------

const theme::BoardTheme& board_theme(const Screen& screen);
void set_overlay(Screen& screen, Card card);
void start_level(Screen& screen, std::uint64_t level);
bool swap_blocked(const Screen& screen);
void on_board_tap(Screen& screen, std::size_t cell);
void try_swap(Screen& screen, std::size_t a, std::size_t b);
// A pointer drag: p the current point, t the translation since the gesture began.
void on_board_drag(Screen& screen, qel_core::event::GesturePhase phase, double px, double py, double tx, double ty);
// A touchpad scroll over the board, played as a drag from the cursor's cell by the summed deltas.
void on_board_scroll(Screen& screen, qel_core::event::GesturePhase phase, double dx, double dy);
void on_board_key(Screen& screen, const std::string& key);
void show_hint(Screen& screen);
// Stores the running level and the stars.
void store_save(const Screen& screen);

// --- frames ----------------------------------------------------------------------------------------

bool can_play(const Screen& screen);
bool idle_glow_allowed(const Screen& screen);
bool needs_frames(const Screen& screen);
void frame_tick(Screen& screen, double dt);
// The duration of a step kind (the reduced one under Reduce motion).
double step_duration(MoveStepKind kind, bool reduced);

// --- drawing ----------------------------------------------------------------------------------------

// What the board shows at one moment, gathered before painting: the running game, the step being
// animated and its time, the look, the clock, the marks, the drag and the effect layers. Plain
// values and borrowed reads; drawing writes none of them.
struct BoardScene {
    const Game& game;
    // The step being animated; none at rest.
    const MoveStep* step = nullptr;
    double step_time = 0;
    const theme::BoardTheme& look;
    // Reduce motion: the candies stand still.
    bool still = false;
    bool stones = false;
    double clock = 0;
    double shake = 0;
    double flash = 0;
    Rgba flash_color{1, 1, 1, 1};
    bool has_selection = false;
    std::size_t selected = 0;
    std::size_t cursor = 0;
    Hint hint{};
    gesture::Swipe drag{};
    gesture::Swipe release{};
    const fx::Ambient& effects;
    const fx::Fx& bursts;
};

// The scene of `screen` over `game` (its save's game, borrowed by the caller for the scene's life);
// the switches are read without subscribing.
BoardScene board_scene(const Screen& screen, const Game& game);
// The board of a scene on a canvas of w × h.
void draw_board(const BoardScene& scene, qel_pieces::canvas::Painter& painter, double w, double h);
// The screen's board as it stands: its scene gathered, then drawn.
void draw_board(const Screen& screen, qel_pieces::canvas::Painter& painter, double w, double h);
// The home tile's still board on a canvas of w × h.
void draw_tile(qel_pieces::canvas::Painter& painter, double w, double h);
// The home tile's board: level 0 dealt from seed 15 with three specials on the diagonal.
Game home_tile_game();
// A goal chip's icon and progress bar on canvases of w × h; nothing without the goal.
void draw_goal_icon(qel_pieces::canvas::Painter& painter, double w, double h, const std::optional<GoalProgress>& goal,
                    const theme::BoardTheme& look);
void draw_goal_bar(qel_pieces::canvas::Painter& painter, double w, double h, const std::optional<GoalProgress>& goal);

// --- pieces -----------------------------------------------------------------------------------------

// Goal `index` of the running level: icon, name, bar and count; the count carries the id
// `id_prefix`:`index`.
BoxedPiece goal_chip(const ScreenPtr& screen, std::size_t index, const char* id_prefix);
// Three slots, one per goal index, each showing its chip only while the level has that goal.
BoxedPiece goal_list(const ScreenPtr& screen, const char* id_prefix);

// The card of an overlay value; none for None.
std::optional<BoxedPiece> card_for(const ScreenPtr& screen, Card card);

}  // namespace matchthree
