#pragma once
// From the solver's codes back to the game: the game moves that carry out one code (with the
// draws that bring a talon card up), and the search for deals that a replay of the solver's line
// with the real rules has been seen to win.

#include "solitaire/solver.hpp"
#include "solitaire/cards.hpp"
#include "solitaire/moves.hpp"
#include "solitaire/rules.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace solitaire {

// After this many candidates the search deals a plain, unproven table.
inline constexpr std::uint32_t kDealAttempts = 300;

// The game moves that perform `move` now, in order, or none when the code does not fit the game.
std::optional<std::vector<Move>> expand_move(const Game& game, SolverMove move);
// The draws that bring `card` to the waste top, then the move of that one card to `to`; none when
// the card is in neither the stock nor the waste or never comes up.
std::optional<std::vector<Move>> draws_to_reach(const Game& game, Card card, Pile to);

// Applies every game move of every code of `line` to `game`: false at the first code or move
// that does not fit (the game then holds the moves applied so far).
bool replay_line(Game& game, const std::vector<SolverMove>& line);

struct DealCandidate {
    Table table;
    Solver solver;
};

struct DealSearch {
    std::unique_ptr<DealCandidate> candidate;
    // SplitMix64 state from which the candidates' deal seeds are drawn.
    std::uint64_t seed = 0;
    std::uint32_t attempts = 0;
    DrawMode mode = DrawMode::One;

    DealSearch(std::uint64_t seed, DrawMode mode) : seed(seed), mode(mode) {}
};

struct Deal {
    Table table;
    bool proven = false;
    friend bool operator==(const Deal&, const Deal&) = default;
};

// Steps the search by about `budget` solver expansions: the deal once one is ready, none while
// pending. The search always ends: after `kDealAttempts` candidates it deals one unproven.
std::optional<Deal> deal_winnable(DealSearch& search, std::uint64_t budget);

}  // namespace solitaire
