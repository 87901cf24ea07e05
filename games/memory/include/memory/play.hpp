#pragma once
// The plain state of one open Memory board and what its input does to it: the match, the keyboard
// selection, the cards' flips and collect flights, the celebration clock, and the canvas size of
// the last redraw. Every operation returns what the screen must do about it (sounds to play, the
// phase to switch to, whether to redraw), so a whole match is played and tested without a window;
// the screen keeps this record behind its phase signal and redraw trigger.
//
// The board: 30 cards in 8 rows of a grid 4 cells wide, the first and last rows holding three cards
// shifted by half a cell, rows 1 to 6 four cards each, in card order.

#include "gamekit/sound.hpp"
#include "memory/model.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace memory {

// Which card covers the board, if any.
enum class Phase : std::uint8_t { Playing = 0, Paused = 1, Instructions = 2, Settings = 3, Result = 4 };

// The game's sounds, preloaded in this order.
inline constexpr gamekit::SoundEffect kFlipSound{.path = "sounds/memory/flip.wav", .volume = 0.7f};
inline constexpr gamekit::SoundEffect kPairSound{.path = "sounds/memory/pair.wav", .volume = 0.7f};
inline constexpr gamekit::SoundEffect kCollectSound{.path = "sounds/memory/collect.wav", .volume = 0.5f};
inline constexpr std::array<std::string_view, 3> kSounds = {kFlipSound.path.view(), kPairSound.path.view(),
                                                            kCollectSound.path.view()};

// A full flip takes half a second.
inline constexpr double kFlipSpeed = 2.0;
// A collected card rests until 1.0 on its clock, flies to the middle until 1.8, off the board
// until 2.6, and is then gone.
inline constexpr double kCollectRest = 1.0;
inline constexpr double kCollectMiddle = 1.8;
inline constexpr double kCollectGone = 2.6;
// The result card opens this long after the last pair.
inline constexpr double kResultDelay = 2.6;

// Where a card lies, in cells from the board's top-left corner (the column may be a half).
struct CardPosition {
    double column = 0;
    double row = 0;
    friend bool operator==(const CardPosition&, const CardPosition&) = default;
};
CardPosition card_position(std::uint64_t card);

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The board on a canvas of `width` by `height`: cell side min((W − 12) / 4, (H − 12) / 8) clamped to
// 0 … 120 (a side that is not a number gives way to the other), the 4 × 8 grid centred.
struct Layout {
    double side = 0;
    double x0 = 0;
    double y0 = 0;

    static Layout of(double width, double height);
    // Below 4 the board is too small to draw.
    bool drawable() const { return side >= 4; }
    // The square cell of a card.
    Rect cell(std::uint64_t card) const;
    // The card whose whole cell holds the point (left and top edges in, right and bottom out), the
    // first in card order; none for a side of 0.
    std::optional<std::uint64_t> hit(double x, double y) const;
};

// Selection moves on the board: left and right by one, up and down by four, wrapping around all
// 30 cards.
std::size_t selection_left(std::size_t selection);
std::size_t selection_right(std::size_t selection);
std::size_t selection_up(std::size_t selection);
std::size_t selection_down(std::size_t selection);

struct Play {
    Match match;
    // The card selected by keyboard or by the last tap.
    std::size_t selection = 0;
    // The canvas at its last redraw; taps are tested against it.
    double board_width = 0;
    double board_height = 0;
    // 0 face down to 1 face up.
    std::array<double, kCards> flip{};
    // The seat that collected each matched card.
    std::array<std::size_t, kCards> collector{};
    // Collect clocks in seconds; kCollectGone means the card has left the board.
    std::array<double, kCards> collect{};
    // Seconds since the match finished.
    double celebration = 0;
    // The last board input was a key: the highlight and the selection label show.
    bool keyboard_mode = false;

    // A board over `match` as it opens: every card face down, the matched ones already gone.
    static Play opened(Match match);
};

// What the screen does after an operation.
struct Reaction {
    // Played at once at each effect's volume, when sounds are on.
    std::vector<gamekit::SoundEffect> sounds;
    // The phase to switch to (with the board's focus following it).
    std::optional<Phase> phase;
    // The board and the texts must be drawn again.
    bool redraw = false;

    friend bool operator==(const Reaction&, const Reaction&) = default;
};

// The match the screen opens with. A stored match is kept only when it is valid and its player
// count equals `home_count` clamped to 1 … 4; otherwise a new one is dealt for `home_count` from
// `seed`. The result is credited once. The phase: the instructions while they were never shown,
// else the result card for a kept finished match, the pause card for any other kept match, play
// for a new one; `return_phase` is where the instructions lead.
struct Opening {
    Match match;
    bool kept = false;
    Phase phase = Phase::Playing;
    Phase return_phase = Phase::Playing;
};
Opening open_match(std::optional<Match> stored, std::uint64_t home_count, std::uint64_t seed, bool instructions_shown);

// A new match on the open board with the same player count. The round wins carry over only when it
// is dealt from the result card (`phase` is `Result`); every card lies face down at once. The flip
// sound, then play.
Reaction new_match(Play& play, Phase phase, std::uint64_t seed);

// A human's pick of `card`: nothing unless the phase is `Playing` and a human is in turn, nothing
// for a refused card. The sound of the accepted reveal.
Reaction play_card(Play& play, Phase phase, std::uint64_t card);

// The effects of an accepted reveal of `card` (a human's or the computer's), given `first` and the
// scores from before it: a completed pair is collected by the seat in turn, a finished match is
// credited, and the sound is the pair's when a score changed, else the flip's.
gamekit::SoundEffect after_reveal(Play& play, std::uint64_t card, std::optional<std::uint64_t> first_before,
                                  const std::array<std::uint32_t, kMaxSeats>& scores_before);

// A tap at canvas point (x, y): on a card, the highlight goes, the selection moves there and the
// card is picked; elsewhere nothing.
Reaction tap(Play& play, Phase phase, double x, double y);

// A key press on the board. Escape resumes from the pause card; in play every key turns the
// highlight on, arrows move the selection, Enter and Space pick it, Escape, "p" and "P" pause.
Reaction press_key(Play& play, Phase phase, std::string_view name);

// Whether the board needs frames: in play, while the match is finished (until the result card), a
// mismatch shows, the computer is to play, a card is short of its flip, or a collected card is still
// on its way. Reads nothing else.
bool needs_animation(const Play& play, Phase phase);

// One display frame `dt` seconds after the last: the match's timer and computer on the whole frame,
// the flips, flights and celebration on at most gamekit::kMaxFrameStep, so a stalled frame does not
// make cards jump. The collect sound at most once a frame; 2.6 s after the finish the pair sound
// and the result card. Nothing outside play.
Reaction animate_frame(Play& play, Phase phase, double dt);

// The seat whose colour the title and status show: the one in turn, none once finished.
std::optional<std::size_t> status_player(const Match& match);

}  // namespace memory
