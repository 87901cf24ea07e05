#include <algorithm>

#include "qel/saturating.hpp"
#include "sudoku/model.hpp"

namespace sudoku {

namespace {

constexpr bool are_peers(std::size_t a, std::size_t b) {
    if (a == b) return false;
    bool same_box = a / 27 == b / 27 && (a % 9) / 3 == (b % 9) / 3;
    return a / 9 == b / 9 || a % 9 == b % 9 || same_box;
}

constexpr std::array<std::array<std::uint8_t, 20>, kCells> kPeers = [] {
    std::array<std::array<std::uint8_t, 20>, kCells> table{};
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        std::size_t n = 0;
        for (std::size_t other = 0; other < kCells; ++other) {
            if (are_peers(cell, other)) table[cell][n++] = static_cast<std::uint8_t>(other);
        }
    }
    return table;
}();

constexpr std::uint16_t note_bit(std::uint8_t digit) { return static_cast<std::uint16_t>(1u << digit); }

}  // namespace

const std::array<std::uint8_t, 20>& peers_of(std::size_t cell) { return kPeers[cell]; }

Game Game::fresh(std::uint64_t seed, Difficulty difficulty) {
    Game game;
    game.rng_state = seed | 1;
    generate_puzzle(game, difficulty, seed);
    return game;
}

CellSnap Game::snapshot(std::size_t cell) const { return CellSnap{values[cell], notes[cell], provisional[cell]}; }

void Game::push_edit(std::size_t cell, CellSnap old, std::vector<PeerChange> peers) {
    if (cursor <= history.size()) history.resize(cursor);
    history.push_back(Edit{cell, old, snapshot(cell), std::move(peers)});
    cursor = history.size();
}

std::vector<PeerChange> Game::strip_peer_notes(std::size_t cell, std::uint8_t digit) {
    std::vector<PeerChange> changes;
    const std::uint16_t bit = note_bit(digit);
    for (std::uint8_t peer : kPeers[cell]) {
        if ((notes[peer] & bit) == 0) continue;
        std::uint16_t before = notes[peer];
        notes[peer] = static_cast<std::uint16_t>(before & ~bit);
        changes.push_back(PeerChange{peer, before, notes[peer]});
    }
    return changes;
}

void Game::check_complete() {
    if (complete) return;
    if (std::any_of(values.begin(), values.end(), [](std::uint8_t v) { return v < 1 || v > 9; })) return;
    if (!is_valid_board(values)) return;
    complete = true;
    selected.reset();
    // Negative and NaN count as 0; truncation drops the fraction.
    auto seconds = qel::saturating_cast<std::uint64_t>(elapsed_secs);
    std::uint64_t& slot = best[index_of(difficulty)];
    new_best = slot == 0 || slot > seconds;
    if (new_best) slot = seconds;
    ++solved;
}

bool Game::enter_digit(std::uint8_t digit) {
    // A selection outside the board counts as none.
    if (!selected || *selected >= kCells || !in_play()) return false;
    if (digit < 1 || digit > 9) return false;
    const std::size_t cell = *selected;
    if (original[cell]) return false;
    const CellSnap old = snapshot(cell);

    if (notes_mode) {
        if (values[cell] != 0) return false;
        notes[cell] ^= note_bit(digit);
        if (checkpoint_active) provisional[cell] = true;
        push_edit(cell, old, {});
        return true;
    }
    if (values[cell] == digit) {
        values[cell] = 0;
        provisional[cell] = false;
        push_edit(cell, old, {});
        return true;
    }
    if (difficulty == Difficulty::Easy && std::count(values.begin(), values.end(), digit) > 8) return false;

    values[cell] = digit;
    notes[cell] = 0;
    provisional[cell] = checkpoint_active;
    push_edit(cell, old, strip_peer_notes(cell, digit));
    check_complete();
    return true;
}

bool Game::erase() {
    if (!selected || *selected >= kCells || !in_play()) return false;
    const std::size_t cell = *selected;
    if (original[cell] || (values[cell] == 0 && notes[cell] == 0)) return false;
    const CellSnap old = snapshot(cell);
    values[cell] = 0;
    notes[cell] = 0;
    provisional[cell] = false;
    push_edit(cell, old, {});
    return true;
}

bool Game::hint() {
    if (!in_play() || difficulty == Difficulty::Hard || difficulty == Difficulty::Expert) return false;
    if (hints_remaining == 0) return false;
    auto wrong = [this](std::size_t cell) { return !original[cell] && values[cell] != solution[cell]; };
    std::optional<std::size_t> target;
    if (selected && *selected < kCells && wrong(*selected)) {
        target = selected;
    } else {
        for (std::size_t cell = 0; cell < kCells && !target; ++cell) {
            if (wrong(cell)) target = cell;
        }
    }
    if (!target) return false;
    const std::size_t cell = *target;
    const CellSnap old = snapshot(cell);
    values[cell] = solution[cell];
    notes[cell] = 0;
    // A hinted digit is certain: never provisional, even inside a checkpoint.
    provisional[cell] = false;
    if (hints_remaining > 0) --hints_remaining;
    selected = cell;
    push_edit(cell, old, strip_peer_notes(cell, solution[cell]));
    check_complete();
    return true;
}

void Game::undo() {
    if (cursor == 0 || !in_play()) return;
    --cursor;
    const Edit& edit = history[cursor];
    values[edit.i] = edit.old.value;
    notes[edit.i] = edit.old.notes;
    provisional[edit.i] = edit.old.provisional;
    for (const PeerChange& change : edit.peers) notes[change.cell] = change.old;
}

void Game::redo() {
    if (cursor >= history.size() || !in_play()) return;
    const Edit& edit = history[cursor];
    values[edit.i] = edit.new_.value;
    notes[edit.i] = edit.new_.notes;
    provisional[edit.i] = edit.new_.provisional;
    for (const PeerChange& change : edit.peers) notes[change.cell] = change.new_;
    ++cursor;
    check_complete();
}

void Game::set_checkpoint() {
    if (!in_play() || checkpoint_active) return;
    if (cursor <= history.size()) history.resize(cursor);
    checkpoint_values = values;
    checkpoint_notes = notes;
    checkpoint_cursor = cursor;
    checkpoint_active = true;
}

void Game::commit_checkpoint() {
    if (!checkpoint_active) return;
    provisional.fill(false);
    checkpoint_active = false;
    history.clear();
    cursor = 0;
}

void Game::revert_checkpoint() {
    if (!checkpoint_active) return;
    values = checkpoint_values;
    notes = checkpoint_notes;
    provisional.fill(false);
    checkpoint_active = false;
    if (history.size() > checkpoint_cursor) history.resize(checkpoint_cursor);
    // After undoing below the checkpoint and entering anew (or from a stored game) the history can
    // be shorter than the checkpoint's position: the position must stay within the history, or the
    // next undo would read past its end.
    cursor = std::min(checkpoint_cursor, history.size());
}

void Game::give_up() {
    if (complete || given_up) return;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (original[cell] || values[cell] != 0) continue;
        values[cell] = solution[cell];
        given_up_fill[cell] = true;
    }
    checkpoint_active = false;
    provisional.fill(false);
    given_up = true;
    paused = false;
    selected.reset();
}

bool Game::has_conflict(std::size_t cell) const {
    if (cell >= kCells || original[cell] || values[cell] == 0 || difficulty != Difficulty::Easy) return false;
    const std::uint8_t digit = values[cell];
    return std::any_of(kPeers[cell].begin(), kPeers[cell].end(),
                       [&](std::uint8_t peer) { return values[peer] == digit; });
}

}  // namespace sudoku
