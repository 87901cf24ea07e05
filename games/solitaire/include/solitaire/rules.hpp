#pragma once
// The rules of play on the live game: legality, applying a move with its scoring, the undo history,
// and the small queries that input and the automatic finish ask. Nothing here fails: a refused
// request answers none or false and leaves the game as it was.

#include "solitaire/cards.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace solitaire {

// The live game never keeps more undo steps than this.
inline constexpr std::size_t kHistoryLimit = 500;

// Turns cards from the stock, or turns the waste back over when the stock is empty.
struct Draw {
    friend bool operator==(const Draw&, const Draw&) = default;
};

// The top `count` cards of `from`, in their order, onto `to`.
struct Transfer {
    Pile from;
    Pile to;
    std::uint32_t count = 1;
    friend bool operator==(const Transfer&, const Transfer&) = default;
};

using Move = std::variant<Draw, Transfer>;

// The state a move started from.
struct HistoryEntry {
    Table table;
    std::int64_t score = 0;
    std::uint32_t moves = 0;
    std::uint32_t recycles = 0;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct TurnedCard {
    std::uint32_t column = 0;
    Card card = 0;
    friend bool operator==(const TurnedCard&, const TurnedCard&) = default;
};

// What an applied move did, for the screen's animation and sounds.
struct MoveOutcome {
    std::optional<TurnedCard> turned;
    std::optional<std::uint32_t> emptied;
    // The change of the score actually applied, win bonus included.
    std::int64_t delta = 0;
    // Cards a draw turned onto the waste (0 for a recycle and for transfers).
    std::uint32_t drawn = 0;
    bool to_foundation = false;
    // The bottom card of the moved cards; meaningless for a draw.
    Card card = 0;
    bool recycled = false;
    bool suit_complete = false;
    bool won = false;
    friend bool operator==(const MoveOutcome&, const MoveOutcome&) = default;
};

struct SaveState;

struct Game {
    Table table;
    // Oldest first.
    std::deque<HistoryEntry> history;
    // Never below 0 after a move.
    std::int64_t score = 0;
    // Seconds of play; the screen keeps it current, the rules read it for the win bonus.
    double elapsed = 0;
    std::uint32_t moves = 0;
    std::uint32_t recycles = 0;
    DrawMode mode = DrawMode::One;
    bool won = false;
    // The deal was proved winnable by replaying a solver's line.
    bool proven = false;

    // A new game on `table`.
    static Game start(Table table, DrawMode mode, bool proven);
    // The stored game rebuilt, or none when the document does not describe a playable game.
    static std::optional<Game> from_save(SaveState saved);

    // Carries the move out, or refuses it (none, nothing changed).
    std::optional<MoveOutcome> apply(const Move& move);
    // Restores the state before the newest applied move; false when won or with nothing to undo.
    bool undo();

    friend bool operator==(const Game&, const Game&) = default;
};

// Whether the top `count` cards of `from` may go onto `to` now.
bool is_legal(const Game& game, Pile from, std::uint32_t count, Pile to);

// Where tapping the top `count` cards of `source` sends them.
std::optional<Pile> best_destination(const Game& game, Pile source, std::uint32_t count);
// The pile whose top card should go home: `chosen` when given, else the waste, else a column.
std::optional<Pile> home_source(const Game& game, std::optional<Pile> chosen);
// The next column card of the automatic finish: the lowest rank that can go home, then the lowest
// column.
std::optional<Transfer> next_home_move(const Game& game);
// The waste when it has cards, then every column showing a face-up card.
std::vector<Pile> pickable_piles(const Game& game);

}  // namespace solitaire
