#include "tictactoe/model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tictactoe {

std::optional<std::size_t> first_line(const Cells& cells) {
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const auto& [a, b, c] = kLines[i];
        if (cells[a] != kEmpty && cells[a] == cells[b] && cells[a] == cells[c]) return i;
    }
    return std::nullopt;
}

Match Match::create(std::uint64_t player_count, std::array<std::uint32_t, 4> round_wins) {
    Match match;
    match.players = player_count == 0 ? 1 : std::min<std::uint64_t>(player_count, 2);
    match.round_wins = round_wins;
    return match;
}

std::size_t Match::participants() const { return static_cast<std::size_t>(std::max<std::uint64_t>(players, 2)); }

std::optional<std::size_t> Match::winner() const {
    std::optional<std::size_t> line = first_line(cells);
    if (!line) return std::nullopt;
    return static_cast<std::size_t>(cells[kLines[*line][0]] - 1);
}

std::optional<std::pair<std::size_t, std::size_t>> Match::winning_line() const {
    std::optional<std::size_t> line = first_line(cells);
    if (!line) return std::nullopt;
    return std::pair{kLines[*line][0], kLines[*line][2]};
}

std::vector<std::size_t> Match::winners() const {
    // Participants beyond the four slots do not exist; a corrupt count must not read past them.
    std::size_t n = std::min<std::size_t>(participants(), scores.size());
    std::uint32_t top = *std::max_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < n; ++i) {
        if (scores[i] == top) result.push_back(i);
    }
    return result;
}

void Match::record_round() {
    if (!finished || recorded) return;
    std::vector<std::size_t> leaders = winners();
    if (leaders.size() == 1 && round_wins[leaders[0]] < kMaxRoundWins) ++round_wins[leaders[0]];
    recorded = true;
}

namespace {

// After a mark: a line wins (the turn stays with its owner), a ninth mark draws, else the turn
// passes. Every outcome restarts the computer's wait.
void settle(Match& match) {
    if (std::optional<std::size_t> w = match.winner()) {
        match.scores[*w] = 1;
        match.finished = true;
    } else if (match.moves == 9) {
        match.finished = true;
    } else {
        match.turn = 1 - match.turn;
    }
    match.wait = 0.0;
}

}  // namespace

void Match::play(std::size_t cell) {
    if (finished || cell > 8) return;
    if (players == 1 && turn == 1) return;
    if (cells[cell] != kEmpty) return;
    // A corrupt turn cannot be placed as a mark of its own; the consistency check keeps such a
    // match from being resumed, so this only guards the arithmetic.
    if (turn > 1) return;
    cells[cell] = static_cast<std::uint8_t>(turn + 1);
    ++moves;
    settle(*this);
}

namespace {

// The search runs on two 9-bit masks, one per mark. A board that reached a node had no line before
// its last mark, so only the lines through that cell can have closed: testing those few keeps the
// full, unpruned search well inside a frame.
using Mask = std::uint16_t;

constexpr std::array<Mask, 8> kLineMasks = [] {
    std::array<Mask, 8> masks{};
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        for (std::size_t cell : kLines[i]) masks[i] = static_cast<Mask>(masks[i] | (1u << cell));
    }
    return masks;
}();

// The lines through each cell, as masks; unused entries are 0.
constexpr std::array<std::array<Mask, 4>, 9> kLinesThrough = [] {
    std::array<std::array<Mask, 4>, 9> through{};
    for (std::size_t cell = 0; cell < 9; ++cell) {
        std::size_t n = 0;
        for (Mask line : kLineMasks) {
            if (line & (1u << cell)) through[cell][n++] = line;
        }
    }
    return through;
}();

bool closes_line(Mask own, std::size_t cell) {
    for (Mask line : kLinesThrough[cell]) {
        if (line != 0 && (own & line) == line) return true;
    }
    return false;
}

constexpr Mask kFull = 0x1ff;

// The value of a board without a line, the rings (`Ring` true) or the crosses to move; `blocked`
// cells hold a value of neither side.
template <bool Ring>
std::int8_t search(Mask crosses, Mask rings, Mask blocked) {
    unsigned empty = ~static_cast<unsigned>(crosses | rings | blocked) & kFull;
    if (empty == 0) return 0;
    std::int8_t best = Ring ? -2 : 2;
    while (empty != 0) {
        std::size_t cell = static_cast<std::size_t>(std::countr_zero(empty));
        empty &= empty - 1;
        Mask bit = static_cast<Mask>(1u << cell);
        if constexpr (Ring) {
            Mask own = static_cast<Mask>(rings | bit);
            std::int8_t value = closes_line(own, cell) ? 1 : search<false>(crosses, own, blocked);
            if (value > best) best = value;
        } else {
            Mask own = static_cast<Mask>(crosses | bit);
            std::int8_t value = closes_line(own, cell) ? -1 : search<true>(own, rings, blocked);
            if (value < best) best = value;
        }
    }
    return best;
}

}  // namespace

std::int8_t minimax(Cells cells, std::uint8_t side) {
    if (std::optional<std::size_t> line = first_line(cells)) {
        return cells[kLines[*line][0]] == kRing ? 1 : -1;
    }
    Mask masks[3] = {0, 0, 0};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == kEmpty) continue;
        // Any other value occupies its cell for neither side.
        std::size_t which = cells[i] <= kRing ? cells[i] - 1u : 2u;
        masks[which] = static_cast<Mask>(masks[which] | (1u << i));
    }
    // Any side but the rings places crosses.
    return side == kRing ? search<true>(masks[0], masks[1], masks[2]) : search<false>(masks[0], masks[1], masks[2]);
}

std::optional<std::size_t> computer_choice(const Cells& cells) {
    std::optional<std::size_t> choice;
    int best = -2;
    for (std::size_t cell : kCandidateOrder) {
        if (cells[cell] != kEmpty) continue;
        Cells copy = cells;
        copy[cell] = kRing;
        int score = minimax(copy, kCross);
        if (score > best) {
            best = score;
            choice = cell;
        }
    }
    return choice;
}

void Match::computer_step(double elapsed) {
    if (players != 1 || turn != 1) return;
    if (!std::isfinite(elapsed) || elapsed < 0) return;
    if (finished) return;
    wait += elapsed;
    if (wait < kComputerWait) return;
    std::optional<std::size_t> cell = computer_choice(cells);
    if (!cell) return;
    cells[*cell] = kRing;
    ++moves;
    settle(*this);
}

bool Match::is_consistent() const {
    if (players != 1 && players != 2) return false;
    if (turn > 1) return false;
    if (!std::isfinite(wait) || wait < 0 || wait > 1) return false;
    std::uint32_t crosses = 0;
    std::uint32_t rings = 0;
    for (std::uint8_t cell : cells) {
        if (cell > kRing) return false;
        crosses += cell == kCross;
        rings += cell == kRing;
    }
    if (crosses != rings && crosses != rings + 1) return false;
    for (std::uint32_t score : scores) {
        if (score > 1) return false;
    }
    if (moves != crosses + rings) return false;
    // The scores must tell the same result as the board: a 1 in the line owner's slot alone, or
    // nothing at all without a line. Otherwise a resumed round would be counted for the wrong side.
    std::optional<std::size_t> owner = winner();
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] != (owner && *owner == i ? 1u : 0u)) return false;
    }
    bool over = owner.has_value() || crosses + rings == 9;
    if (over || finished) return over && finished;
    return turn == (crosses != rings ? 1u : 0u);
}

}  // namespace tictactoe
