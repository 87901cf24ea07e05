#include "twentyfortyeight/save.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace twentyfortyeight {

namespace {

[[noreturn]] void fail_length(qel_json::Reader& reader, std::size_t at, std::string_view what) {
    reader.fail_at(at, "expected " + std::string(what));
}

}  // namespace

Game Game::from_save(const std::optional<SaveState>& saved, std::uint64_t seed, std::int64_t stored_best) {
    Game game = fresh(seed);
    if (saved) {
        game.grid = saved->grid.cells;
        game.score = saved->score;
        game.best = std::max(saved->best, saved->score);
        game.won = saved->won;
        game.difficulty = saved->difficulty;
        if (saved->undo) game.undo = UndoSnapshot{saved->undo->grid.cells, saved->undo->score};
        game.undos_left = std::clamp(saved->undos_left, 0, kUndosPerGame);
        game.phase = Phase::Idle;
        game.over = false;
        if (std::all_of(game.grid.begin(), game.grid.end(), [](std::uint32_t cell) { return cell == 0; })) {
            game.spawn_tile();
            game.spawn_tile();
        } else if (!game.can_move()) {
            // A stored board with no move left cannot be played: a new game on the same difficulty.
            std::int64_t best = game.best;
            game.restart(game.difficulty);
            game.best = best;
        }
    }
    game.best = std::max({game.best, stored_best, std::int64_t{0}});
    return game;
}

SaveState Game::to_save(std::uint64_t fresh_seed) const {
    if (over) {
        // The next game is played on the same difficulty.
        Game next = fresh(fresh_seed);
        next.best = best;
        next.difficulty = difficulty;
        return next.to_save(fresh_seed);
    }
    SaveState state;
    state.grid.cells = phase == Phase::Sliding ? target_grid : grid;
    state.score = score;
    state.best = best;
    state.won = won;
    state.difficulty = difficulty;
    if (undo) state.undo = SavedUndo{SavedGrid{undo->grid}, undo->score};
    state.undos_left = undos_left;
    return state;
}

}  // namespace twentyfortyeight

namespace qel_json {

using twentyfortyeight::kSide;
using twentyfortyeight::SavedGrid;
using twentyfortyeight::SavedUndo;

SavedGrid Codec<SavedGrid>::read(Reader& reader) {
    SavedGrid grid;
    std::size_t grid_at = reader.value_offset();
    reader.begin_array();
    std::size_t row = 0;
    while (reader.next_element()) {
        if (row == kSide) twentyfortyeight::fail_length(reader, grid_at, "an array of length 4");
        std::size_t row_at = reader.value_offset();
        reader.begin_array();
        std::size_t column = 0;
        while (reader.next_element()) {
            if (column == kSide) twentyfortyeight::fail_length(reader, row_at, "an array of length 4");
            std::size_t cell_at = reader.value_offset();
            std::uint32_t value = reader.read_integer<std::uint32_t>();
            // No game makes any other value; two of 2^31 would merge past 32 bits into 0.
            if (!twentyfortyeight::is_reachable_tile(value))
                reader.fail_at(cell_at, "expected a tile: 0 or a power of two from 2 to 131072");
            grid.cells[row * kSide + column] = value;
            ++column;
        }
        if (column != kSide) twentyfortyeight::fail_length(reader, row_at, "an array of length 4");
        ++row;
    }
    if (row != kSide) twentyfortyeight::fail_length(reader, grid_at, "an array of length 4");
    return grid;
}

void Codec<SavedGrid>::write(Writer& writer, const SavedGrid& grid) {
    writer.begin_array();
    for (std::size_t row = 0; row < kSide; ++row) {
        writer.begin_array();
        for (std::size_t column = 0; column < kSide; ++column)
            writer.unsigned_integer(grid.cells[row * kSide + column]);
        writer.end_array();
    }
    writer.end_array();
}

SavedUndo Codec<SavedUndo>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    reader.begin_array();
    SavedUndo undo;
    if (!reader.next_element()) twentyfortyeight::fail_length(reader, at, "a tuple of size 2");
    undo.grid = Codec<SavedGrid>::read(reader);
    if (!reader.next_element()) twentyfortyeight::fail_length(reader, at, "a tuple of size 2");
    undo.score = reader.read_integer<std::int64_t>();
    if (reader.next_element()) twentyfortyeight::fail_length(reader, at, "a tuple of size 2");
    return undo;
}

void Codec<SavedUndo>::write(Writer& writer, const SavedUndo& undo) {
    writer.begin_array();
    Codec<SavedGrid>::write(writer, undo.grid);
    writer.integer(undo.score);
    writer.end_array();
}

}  // namespace qel_json
