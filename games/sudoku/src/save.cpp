#include "sudoku/save.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "qel/saturating.hpp"
#include "sudoku/variant_names.hpp"

namespace sudoku {

namespace {

constexpr std::array<std::string_view, 4> kDifficultyNames = {"Easy", "Medium", "Hard", "Expert"};

template <class Array>
std::vector<typename Array::value_type> as_vector(const Array& board) {
    return std::vector<typename Array::value_type>(board.begin(), board.end());
}

// Copies a stored per-cell array into the game's board; the caller checked its length.
template <class Array, class Stored>
void copy_cells(Array& board, const Stored& stored) {
    std::copy(stored.begin(), stored.end(), board.begin());
}

}  // namespace

std::string_view difficulty_name(Difficulty difficulty) {
    auto index = index_of(difficulty);
    return index < kDifficultyNames.size() ? kDifficultyNames[index] : std::string_view{};
}

SaveState SaveState::from_game(const Game& game) {
    SaveState state;
    state.values = as_vector(game.values);
    state.original = as_vector(game.original);
    state.solution = as_vector(game.solution);
    state.notes = as_vector(game.notes);
    state.provisional = as_vector(game.provisional);
    state.given_up_fill = as_vector(game.given_up_fill);
    state.notes_mode = game.notes_mode;
    state.checkpoint_active = game.checkpoint_active;
    state.checkpoint_values = as_vector(game.checkpoint_values);
    state.checkpoint_notes = as_vector(game.checkpoint_notes);
    state.checkpoint_cursor = game.checkpoint_cursor;
    state.difficulty = game.difficulty;
    state.hints_remaining = game.hints_remaining;
    // Negative and NaN times count as 0; the fraction is dropped.
    state.elapsed_secs = qel::saturating_cast<std::uint64_t>(game.elapsed_secs);
    state.complete = game.complete;
    state.given_up = game.given_up;
    state.history = game.history;
    state.cursor = game.cursor;
    return state;
}

bool Game::from_save(SaveState state) {
    auto full = [](const auto& cells) { return cells.size() == kCells; };
    if (!full(state.values) || !full(state.original) || !full(state.solution) || !full(state.notes) ||
        !full(state.provisional) || !full(state.given_up_fill) || !full(state.checkpoint_values) ||
        !full(state.checkpoint_notes)) {
        return false;
    }
    if (state.cursor > state.history.size()) return false;
    for (const Edit& edit : state.history) {
        if (edit.i >= kCells) return false;
        for (const PeerChange& change : edit.peers) {
            if (change.cell >= kCells) return false;
        }
    }
    if (std::any_of(state.solution.begin(), state.solution.end(), [](std::uint8_t v) { return v < 1 || v > 9; }) ||
        !is_valid_board(state.solution)) {
        return false;
    }
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (state.original[cell] && state.values[cell] != state.solution[cell]) return false;
    }

    copy_cells(values, state.values);
    copy_cells(original, state.original);
    copy_cells(solution, state.solution);
    copy_cells(notes, state.notes);
    copy_cells(provisional, state.provisional);
    copy_cells(given_up_fill, state.given_up_fill);
    notes_mode = state.notes_mode;
    checkpoint_active = state.checkpoint_active;
    copy_cells(checkpoint_values, state.checkpoint_values);
    copy_cells(checkpoint_notes, state.checkpoint_notes);
    checkpoint_cursor = static_cast<std::size_t>(state.checkpoint_cursor);
    difficulty = state.difficulty;
    hints_remaining = state.hints_remaining;
    elapsed_secs = static_cast<double>(state.elapsed_secs);
    complete = state.complete;
    given_up = state.given_up;
    history = std::move(state.history);
    cursor = static_cast<std::size_t>(state.cursor);
    selected.reset();
    paused = false;
    new_best = false;
    return true;
}

}  // namespace sudoku

namespace qel_json {

using sudoku::Difficulty;
using sudoku::PeerChange;

Difficulty Codec<Difficulty>::read(Reader& reader) {
    return static_cast<Difficulty>(sudoku::detail::read_variant_name(reader, sudoku::kDifficultyNames));
}

void Codec<Difficulty>::write(Writer& writer, Difficulty difficulty) {
    std::string_view name = sudoku::difficulty_name(difficulty);
    if (name.empty()) {
        writer.fail("a difficulty has no name (" + std::to_string(sudoku::index_of(difficulty)) + ")");
        return;
    }
    writer.string(name);
}

PeerChange Codec<PeerChange>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    auto fail = [&] { reader.fail_at(at, "expected a peer change of exactly three integers"); };
    reader.begin_array();
    PeerChange change;
    if (!reader.next_element()) fail();
    change.cell = reader.read_integer<std::size_t>();
    if (!reader.next_element()) fail();
    change.old = reader.read_integer<std::uint16_t>();
    if (!reader.next_element()) fail();
    change.new_ = reader.read_integer<std::uint16_t>();
    if (reader.next_element()) fail();
    return change;
}

void Codec<PeerChange>::write(Writer& writer, const PeerChange& change) {
    writer.begin_array();
    writer.unsigned_integer(change.cell);
    writer.unsigned_integer(change.old);
    writer.unsigned_integer(change.new_);
    writer.end_array();
}

}  // namespace qel_json
