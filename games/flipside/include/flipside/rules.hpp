#pragma once
// Flipside's rules on two 64-bit masks: bit i of `black` and of `white` stands for square i
// (row × 8 + column, row 0 at the top, column 0 at the left). The discs a move flips, the legal
// moves in ascending order, a move with the automatic pass, the end of a match, the disc counts,
// and the check a stored match passes before it is played on. Plain values: a board copies as
// three words and nothing here allocates but the move list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flipside {

// Black on E4 and D5, White on D4 and E5.
inline constexpr std::uint64_t START_BLACK = (std::uint64_t{1} << 28) | (std::uint64_t{1} << 35);
inline constexpr std::uint64_t START_WHITE = (std::uint64_t{1} << 27) | (std::uint64_t{1} << 36);

// Sides are booleans in the sense of `Board::turn`.
inline constexpr bool kBlack = true;
inline constexpr bool kWhite = false;

struct PlayResult {
    bool played = false;
    std::uint64_t flipped = 0;
    friend bool operator==(const PlayResult&, const PlayResult&) = default;
};

struct Board {
    std::uint64_t black = START_BLACK;
    std::uint64_t white = START_WHITE;
    // True while Black is to move.
    bool turn = kBlack;

    // The start position, Black to move.
    static Board start() { return Board{}; }

    // The discs a disc of `side` on `square` would turn over; 0 when the move is not legal (the
    // square is 64 or more, occupied, or traps nothing). Runs never wrap around an edge.
    std::uint64_t flips(std::uint64_t square, bool side) const;
    // The squares where `side` may play, as a mask and in ascending order.
    std::uint64_t legal_mask(bool side) const;
    std::vector<std::uint64_t> legal_moves(bool side) const;
    // Plays for the side to move: flips, hands the turn over, and hands it back when the opponent
    // then has no legal move. An illegal square changes nothing and gives (false, 0).
    PlayResult play(std::uint64_t square);
    // Neither side has a legal move (squares may be left empty).
    bool is_over() const;
    // The number of discs on a mask.
    static std::uint32_t count(std::uint64_t mask);

    std::uint64_t own(bool side) const { return side ? black : white; }
    std::uint64_t opposing(bool side) const { return side ? white : black; }

    friend bool operator==(const Board&, const Board&) = default;
};

// "A1" for square 0 to "H8" for square 63: the column letter and the row number.
std::string square_name(std::uint64_t square);

// Mode: 0 the person plays Black against the computer, 1 two players share the board.
inline constexpr std::uint64_t kSolo = 0;
inline constexpr std::uint64_t kTwoPlayers = 1;
// Difficulty: 0 Easy, 1 Medium, 2 Hard.
inline constexpr std::uint64_t kEasy = 0;
inline constexpr std::uint64_t kMedium = 1;
inline constexpr std::uint64_t kHard = 2;

// A whole match: the live one and the stored one.
struct SaveState {
    Board board;
    std::uint64_t mode = kSolo;
    std::uint64_t difficulty = kMedium;
    // The state of the match's xorshift generator, from which Easy draws its moves; kept odd.
    std::uint64_t rng = 1;

    // A new match from the start position: the generator seeded with `seed` made odd.
    static SaveState create(std::uint64_t mode, std::uint64_t difficulty, std::uint64_t seed);

    // A stored match made playable, or none when it cannot be: refused when the masks share a
    // square, the mode is above 1, the difficulty above 2 or fewer than 4 discs stand; otherwise the
    // turn passes once when the side to move has no legal move, and the generator is made odd.
    static std::optional<SaveState> sanitize(SaveState saved);

    friend bool operator==(const SaveState&, const SaveState&) = default;
};

}  // namespace flipside
