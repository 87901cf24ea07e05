#pragma once
// The board canvas's state beside the game: where board and tray lie for the canvas size, the piece
// in the player's hand (pointer drag or keyboard carry) and where it would land, and the animations
// a placement starts (popping cells, clearing cells with their shards, the score pop-up, the praise
// message, shake, pulse, confetti, the rows darkening at game over, the counters counting up).
//
// Pure: no toolkit, no element tree, no clock, no sound. Operations change the view and answer what
// happened; the screen plays the sounds of the answer (feedback.hpp) and paints (draw.hpp). The
// effects draw their randomness from the view's own xorshift state, so a replay looks the same.

#include "blockblast/model.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blockblast {

// How long things last, in seconds.
inline constexpr double kReturnTime = 0.24;
inline constexpr double kPopTime = 0.32;
inline constexpr double kFlashTime = 0.56;  // after its delay
inline constexpr double kFloatTime = 1.2;
inline constexpr double kPraiseTime = 1.25;
inline constexpr double kPerfectPraiseTime = 1.9;
inline constexpr double kShakeTime = 0.34;
inline constexpr double kPulseTime = 0.4;
inline constexpr double kAppearTime = 0.3;
// A dealt piece can be picked up once its appear clock reaches this.
inline constexpr double kPickableAfter = 0.15;
inline constexpr double kPickTime = 0.14;
inline constexpr double kGameOverTime = 1.54;
// A touch drag carries the piece this many board cells above the finger.
inline constexpr double kTouchLift = 2.3;
inline constexpr std::size_t kConfettiCount = 90;

// Board and tray on the canvas. The board is a square at most 460 wide; the tray below it, 18 apart,
// is 0.41 board sides high and split into three equal slots.
struct Layout {
    double board_x = 0;
    double board_y = 0;
    double board = 0;
    double cell = 0;
    double tray_y = 0;
    double tray_h = 0;
    double slot_w = 0;
    double tray_cell = 0;
    double canvas_w = 0;
    double canvas_h = 0;

    static Layout of(double width, double height);
    // The slot under a press: within half a cell above the tray to a cell below it, and from the
    // board's left edge to one slot width right of the tray (the third slot).
    std::optional<std::size_t> tray_slot_at(double x, double y) const;
    // The effects' size factor: board / 380 kept within 0.75 to 1.25.
    double scale() const;
    friend bool operator==(const Layout&, const Layout&) = default;
};

enum class Hold : std::uint32_t { Pointer = 0, Keyboard = 1, None = 2 };

// The top-left corner of a drawn piece and its cell size.
struct Origin {
    double x = 0;
    double y = 0;
    double cell = 0;
    friend bool operator==(const Origin&, const Origin&) = default;
};

// A piece flying back to its slot from where it was drawn.
struct Return {
    std::size_t slot = 0;
    double x = 0, y = 0, cell = 0;
    double t = 0;
};

// A placed cell popping in.
struct Pop {
    std::uint32_t cell = 0;
    double t = 0;
};

// A cleared cell: a white flash, then a ring and the block spinning away (alternate cells turn the
// other way).
struct Flash {
    std::uint32_t cell = 0;
    double delay = 0;
    double t = 0;
    int spin = 1;
    std::uint8_t colour = 0;
};

// A shard of a cleared block, falling under gravity once its delay ran out.
struct Shard {
    double x = 0, y = 0, vx = 0, vy = 0;
    double delay = 0;
    double life = 0;
    double total_life = 0;
    double size = 0;
    double angle = 0;
    double spin = 0;
    std::uint8_t colour = 0;
};

// A confetti strip of a perfect clear.
struct Particle {
    double x = 0, y = 0, vx = 0, vy = 0;
    double angle = 0;
    double spin = 0;
    double width = 0;
    double length = 0;
    double life = 0;
    std::uint8_t colour = 0;
};

// The score pop-up ("+130"), coloured and sized by the praise level of its placement.
struct FloatingText {
    std::string text;
    double x = 0, y = 0;
    double t = 0;
    std::uint32_t level = 0;
};

// The praise message of a clearing placement and its combo or line count.
struct Praise {
    std::string text;
    std::optional<std::string> subtitle;
    double t = 0;
    std::uint32_t level = 1;
};

// Resolves a catalog key of the game, with the argument "n" when one is given. The screen passes the
// catalog; tests pass anything.
using Namer = std::function<std::string(std::string_view key, std::optional<std::int64_t> n)>;

// The praise level of a placement: 0 without a clear, 6 for a perfect clear, else by combo and
// lines from 5 (combo 7 or 5 lines) down to 1.
std::uint32_t praise_level(const PlaceOutcome& outcome);
// The three message keys of a level from 1 to 6 ("bb_msg_nice", …).
std::array<std::string_view, 3> praise_keys(std::uint32_t level);

enum class DropKind : std::uint8_t { Placed = 0, NotPlaced = 1, Returned = 2, NoHold = 3 };

struct DropOutcome {
    DropKind kind = DropKind::NoHold;
    std::optional<PlaceOutcome> placement;  // with Placed
};

enum class KeyKind : std::uint8_t { Selected = 0, Moved = 1, Dropped = 2, Rejected = 3, Nothing = 4 };

struct KeyOutcome {
    KeyKind kind = KeyKind::Nothing;
    bool valid = false;  // Moved: the piece may be dropped where it is now
    DropOutcome drop;    // Dropped
};

struct TickResult {
    bool animating = false;
    bool labels_changed = false;
};

struct BoardView {
    Game game;
    bool game_over_anim = false;
    double game_over_clock = kGameOverTime;
    std::vector<Return> returns;
    std::vector<Pop> pops;
    std::vector<Flash> flashes;
    std::vector<Shard> shards;
    std::vector<FloatingText> texts;
    std::vector<Particle> particles;
    std::optional<Praise> praise;
    double pointer_x = 0, pointer_y = 0;
    std::size_t held_slot = 0;
    double lift = 0;
    double pick_progress = 0;
    bool preview_valid = false;
    int preview_row = 0, preview_col = 0;
    Hold hold = Hold::None;
    int key_row = 0, key_col = 0;
    double shake_clock = kShakeTime, shake_amplitude = 0;
    // The board's pulse after a clear.
    double flash_clock = kPulseTime, flash_strength = 0;
    std::array<double, kSlots> appear_clocks = {-0.1, -0.17, -0.24};
    double shown_score = 0, shown_best = 0;
    double elapsed = 0;
    std::uint64_t effect_rng = 1;
    // The layout for the board canvas's size as it last reported it: what presses, drops and the
    // effects are measured against. Drawing lays out for its own size and never writes it.
    Layout layout;

    // A view at rest on the game; a game that is over shows its board dimmed at once. The effects'
    // generator starts from `seed`.
    static BoardView at_rest(Game game, std::uint64_t seed);
    // A new game of the difficulty kept by the game's best: every effect gone, no hand, the tray
    // dropping in, the counters' best kept as high as it was.
    void restart(Difficulty difficulty, std::uint64_t seed);

    // One uniform value in [0, 1) from the effects' generator, and its raw value.
    double next_unit();
    std::uint64_t next_raw();
};

// The effects' generator seed of a screen opened on `game_seed`, and of a new game on `seed`.
std::uint64_t opening_effect_seed(std::uint64_t game_seed);
std::uint64_t new_game_effect_seed(std::uint64_t seed);

// Where the slot's piece rests (an empty slot counts as one cell). A slot above 2 is fatal.
Origin tray_piece_origin(const BoardView& view, std::size_t slot);
// Where the held piece is: on the keyboard cell, raised a little, or centred under the pointer.
Origin held_piece_origin(const BoardView& view);
// The held piece as drawn: from its rest in the tray towards the hand while it is being lifted.
Origin drawn_held_origin(const BoardView& view);
// The same three on `layout` in place of the view's own: the drawing lays the canvas out for the
// size it is drawn at.
Origin tray_piece_origin(const BoardView& view, const Layout& layout, std::size_t slot);
Origin held_piece_origin(const BoardView& view, const Layout& layout);
Origin drawn_held_origin(const BoardView& view, const Layout& layout);

// Recomputes the preview cell of the held piece; true when it just became valid or moved while
// valid. False without a hold.
bool update_preview(BoardView& view);

// A press on the tray starts a pointer hold: false (nothing changes) when the game is over, a piece
// is already held, the press misses the tray, or the slot is empty, flying back or still growing in.
bool begin_pointer_hold(BoardView& view, double x, double y, bool mouse_seen);
// The pointer moved: true when the preview just became valid or moved while valid.
bool move_pointer_hold(BoardView& view, double x, double y);

// Ends the hold: places the piece at a valid preview (and starts the placement's effects), else
// sends it back to its slot.
DropOutcome drop_piece(BoardView& view, const Namer& namer);
// Ends a hold and sends the piece back; nothing without a hold.
void return_held_piece(BoardView& view);

// Digit keys 1 to 3 (slot 0 to 2): the same slot again drops, another slot swaps.
KeyOutcome keyboard_pick_up(BoardView& view, std::size_t slot, const Namer& namer);
// Arrow keys: moves the keyboard-held piece one cell, never past the board's edges.
KeyOutcome keyboard_move(BoardView& view, int row_step, int column_step);

// Starts what a placement shows: pops, clearing cells and shards, the pop-up, the praise with shake
// and pulse, confetti for a perfect clear, the new tray dropping in, the game-over dimming.
void queue_placement_effects(BoardView& view, const PlaceOutcome& outcome, const Namer& namer);

// Advances everything by dt seconds (the caller keeps dt at most 0.1).
TickResult tick(BoardView& view, double dt);
// Something moves: a hand, an effect, a clock short of its end, a counter short of its value.
bool animating(const BoardView& view);
// The game is over and its dimming has run its course: the game-over card is due.
bool game_over_settled(const BoardView& view);

void step_shards(std::vector<Shard>& shards, double dt);
void step_particles(std::vector<Particle>& particles, double dt, double canvas_height);

// 1 − (1 − t)³ on t clamped to 0..1.
double ease_out_cubic(double t);

// A counter's text: the value rounded half away from zero, saturated to 64 bits, NaN as 0.
std::string counter_text(double shown);

}  // namespace blockblast
