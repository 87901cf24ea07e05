#include "sirtet/save.hpp"

#include <algorithm>
#include <iterator>

namespace sirtet {

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("sirtet", {.save = "v1", .records = "best", .reset = "v1"});
    return game;
}

Game fresh_game() { return Game::fresh(gamekit::seed()); }

SaveState snapshot(const Game& game, std::uint64_t fresh_seed) {
    if (game.over) {
        Game next = Game::fresh(fresh_seed);
        next.best = game.best;
        return snapshot(next, fresh_seed);
    }
    SaveState saved;
    saved.grid.assign(game.grid.begin(), game.grid.end());
    saved.kind = game.kind;
    saved.rot = game.rot;
    saved.prow = game.prow;
    saved.pcol = game.pcol;
    saved.bag = game.bag;
    saved.next = game.next;
    saved.score = game.score;
    saved.best = game.best;
    saved.lines = game.lines;
    saved.clearing = game.clearing;
    return saved;
}

SaveState snapshot(const Game& game) {
    // A game in play needs no seed: the clock is read only for a finished one.
    return snapshot(game, game.over ? gamekit::seed() : 1);
}

void restore(Game& game, const SaveState& saved) {
    if (saved.grid.size() == kCells) {
        // Every negative cell draws as empty, but only -1 counts as empty for the fit test.
        std::transform(saved.grid.begin(), saved.grid.end(), game.grid.begin(),
                       [](std::int8_t cell) { return std::max(cell, kEmpty); });
    }
    bool kinds_valid =
        saved.kind < kKinds && saved.next < kKinds &&
        std::all_of(saved.bag.begin(), saved.bag.end(), [](std::uint64_t kind) { return kind < kKinds; });
    if (kinds_valid) {
        game.kind = saved.kind;
        game.rot = saved.rot & 3;
        // Play keeps the corner on rows -1 to 19 and columns -3 to 9. Farther away, the ghost search
        // would test every row in between each frame and gravity could overflow the row.
        bool reachable = saved.prow >= kSpawnRow && saved.prow < kRows && saved.pcol >= -3 && saved.pcol < kColumns;
        game.prow = reachable ? saved.prow : kSpawnRow;
        game.pcol = reachable ? saved.pcol : kSpawnColumn;
        game.bag = saved.bag;
        game.next = saved.next;
    }
    game.score = saved.score;
    game.lines = saved.lines;
    game.best = std::max(saved.score, saved.best);
    game.clearing.clear();
    std::copy_if(saved.clearing.begin(), saved.clearing.end(), std::back_inserter(game.clearing),
                 [](std::uint64_t row) { return row < static_cast<std::uint64_t>(kRows); });
    game.clear_timer = game.clearing.empty() ? 0.0 : 0.01;
    game.gravity_elapsed = 0;
    game.over = false;
    game.events.clear();
}

void merge_best(Game& game, std::optional<std::int64_t> stored_best) {
    game.best = std::max(game.best, stored_best.value_or(0));
}

Game open_game() {
    Game game = fresh_game();
    if (std::optional<SaveState> saved = gamekit::load<SaveState>(documents().save)) restore(game, *saved);
    merge_best(game, gamekit::load<std::int64_t>(documents().records));
    return game;
}

gamekit::GameSettings load_settings() {
    if (std::optional<SettingsDocument> stored = gamekit::load<SettingsDocument>(documents().settings)) {
        return gamekit::GameSettings{stored->sounds, stored->vibrations, stored->instructions_shown};
    }
    gamekit::GameSettings defaults = gamekit::default_feedback();
    defaults.instructions_shown = false;
    return defaults;
}

void store_settings(bool sounds, bool vibrations) {
    gamekit::store(documents().settings,
                   SettingsDocument{.sounds = sounds, .vibrations = vibrations, .instructions_shown = true});
}

void store_best(std::int64_t best) { gamekit::store(documents().records, best); }

bool reset_records() {
    return documents().reset_records<SaveState>([](SaveState& saved) { saved.best = 0; });
}

std::string count_text(std::int64_t value) { return std::to_string(value); }

}  // namespace sirtet
