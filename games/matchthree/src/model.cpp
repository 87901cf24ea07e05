#include "matchthree/model.hpp"

#include <algorithm>
#include <cstdlib>

#include "gamekit/random.hpp"
#include "qel/panic.hpp"

namespace matchthree {

namespace {

std::size_t row_of(std::size_t cell) { return cell / kColumns; }
std::size_t column_of(std::size_t cell) { return cell % kColumns; }

std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

const Level& level_row(std::uint64_t level) { return LEVELS[std::min<std::uint64_t>(level, kLevelCount - 1)]; }

// One draw of the game's xorshift64 generator: a colour below `colors`.
std::uint8_t draw_color(std::uint64_t& rng, std::uint8_t colors) {
    return static_cast<std::uint8_t>(gamekit::random::draw(rng) % colors);
}

bool is_rainbow(const Cell& cell) { return cell && cell->special == Special::Rainbow; }

bool same_color(const Cell& cell, std::uint8_t color) { return cell && cell->color == color; }

// A run on the board, without listing it: the test behind every legal-swap trial.
bool has_run(const Grid& grid) {
    auto matches = [&](std::size_t first, std::size_t second) {
        const Cell& a = grid[first];
        const Cell& b = grid[second];
        return a && b && !is_rainbow(a) && !is_rainbow(b) && a->color == b->color;
    };
    for (std::size_t row = 0; row < kRows; ++row) {
        for (std::size_t column = 0; column + 2 < kColumns; ++column) {
            std::size_t cell = row * kColumns + column;
            if (matches(cell, cell + 1) && matches(cell + 1, cell + 2)) return true;
        }
    }
    for (std::size_t row = 0; row + 2 < kRows; ++row) {
        for (std::size_t column = 0; column < kColumns; ++column) {
            std::size_t cell = row * kColumns + column;
            if (matches(cell, cell + kColumns) && matches(cell + kColumns, cell + 2 * kColumns)) return true;
        }
    }
    return false;
}

// Scans one line of cells (a row or a column) for runs.
template <class CellAt>
void scan_line(const Grid& grid, CellAt cell_at, std::vector<std::vector<std::size_t>>& runs) {
    std::size_t at = 0;
    while (at < kColumns) {
        const Cell& start = grid[cell_at(at)];
        if (!start || is_rainbow(start)) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < kColumns && !is_rainbow(grid[cell_at(end)]) && same_color(grid[cell_at(end)], start->color)) {
            ++end;
        }
        if (end - at >= 3) {
            std::vector<std::size_t> run;
            for (std::size_t k = at; k < end; ++k) run.push_back(cell_at(k));
            runs.push_back(std::move(run));
        }
        at = end;
    }
}

bool contains(const std::vector<std::size_t>& cells, std::size_t cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

bool shares_cell(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
    return std::any_of(a.begin(), a.end(), [&](std::size_t cell) { return contains(b, cell); });
}

MoveStep swap_step(const Game& state, MoveStepKind kind, std::size_t a, std::size_t b) {
    MoveStep step = MoveStep::snapshot(state, kind);
    step.shifts = {{a, b}, {b, a}};
    return step;
}

}  // namespace

bool is_hole(std::uint64_t level, std::size_t cell) {
    if (cell >= kCells) return false;
    std::size_t row = row_of(cell);
    std::size_t column = column_of(cell);
    bool corner = (row == 0 || row == 6) && (column == 0 || column == 6);
    switch (std::min<std::uint64_t>(level, kLevelCount - 1)) {
        case 1:
            return corner;
        case 2:
            return row == 3 && (column == 2 || column == 4);
        case 3:
            return distance(row, 3) + distance(column, 3) >= 5;
        case 4:
            return (row == 2 || row == 4) && (column == 2 || column == 4);
        case 5:
            return corner || (row == 3 && column == 3);
        default:
            return false;
    }
}

std::uint8_t starting_frost(std::uint64_t level, std::size_t cell) {
    if (cell >= kCells || is_hole(level, cell)) return 0;
    std::size_t row = row_of(cell);
    std::size_t column = column_of(cell);
    switch (std::min<std::uint64_t>(level, kLevelCount - 1)) {
        case 2:
        case 5:
            return (row + column) % 2 == 0 ? 1 : 0;
        case 4:
            return row % 2 == 1 && column % 2 == 1 ? 2 : 0;
        default:
            return 0;
    }
}

std::uint32_t frost_total(std::uint64_t level) {
    std::uint32_t total = 0;
    for (std::size_t cell = 0; cell < kCells; ++cell) total += starting_frost(level, cell);
    return total;
}

bool are_neighbours(std::size_t a, std::size_t b) {
    return (row_of(a) == row_of(b) && distance(a, b) == 1) || distance(a, b) == kColumns;
}

MoveStep MoveStep::snapshot(const Game& state, MoveStepKind kind) {
    MoveStep step;
    step.grid = state.grid;
    step.frost = state.frost;
    step.kind = kind;
    return step;
}

std::vector<std::vector<std::size_t>> find_runs(const Grid& grid) {
    std::vector<std::vector<std::size_t>> runs;
    if (grid.size() < kCells) return runs;
    for (std::size_t row = 0; row < kRows; ++row) {
        scan_line(
            grid, [row](std::size_t k) { return row * kColumns + k; }, runs);
    }
    for (std::size_t column = 0; column < kColumns; ++column) {
        scan_line(
            grid, [column](std::size_t k) { return k * kColumns + column; }, runs);
    }
    return runs;
}

bool is_legal_swap(const Grid& grid, std::size_t a, std::size_t b) {
    if (a >= kCells || b >= kCells || grid.size() < kCells || !are_neighbours(a, b)) return false;
    const Cell& first = grid[a];
    const Cell& second = grid[b];
    if (!first || !second) return false;
    if (first->special == Special::Rainbow || second->special == Special::Rainbow) return true;
    if (first->special != Special::Plain && second->special != Special::Plain) return true;
    Grid trial = grid;
    std::swap(trial[a], trial[b]);
    return has_run(trial);
}

std::vector<std::pair<std::size_t, Candy>> lane_candies(const Game& state, std::size_t column, std::size_t top,
                                                        std::size_t bottom) {
    std::vector<std::pair<std::size_t, Candy>> candies;
    for (std::size_t row = bottom; row > top; --row) {
        std::size_t cell = (row - 1) * kColumns + column;
        if (cell < state.grid.size() && state.grid[cell]) candies.emplace_back(cell, *state.grid[cell]);
    }
    return candies;
}

Game Game::new_level(std::uint64_t level, std::uint64_t seed) {
    Game game;
    game.level = std::min<std::uint64_t>(level, kLevelCount - 1);
    for (std::size_t cell = 0; cell < kCells; ++cell) game.frost[cell] = starting_frost(game.level, cell);
    game.moves = LEVELS[game.level].moves;
    game.rng = seed | 1;
    game.deal();
    return game;
}

void Game::deal() {
    const std::uint8_t colors = level_row(level).colors;
    grid.assign(kCells, std::nullopt);
    auto is = [&](std::size_t cell, std::uint8_t color) { return same_color(grid[cell], color); };
    for (;;) {
        std::fill(grid.begin(), grid.end(), std::nullopt);
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (is_hole(level, cell)) continue;
            std::uint8_t c = draw_color(rng, colors);
            std::size_t row = row_of(cell);
            std::size_t column = column_of(cell);
            bool left = column >= 2;
            bool above = row >= 2;
            if (left && above) {
                while ((is(cell - 1, c) && is(cell - 2, c)) || (is(cell - kColumns, c) && is(cell - 2 * kColumns, c))) {
                    c = static_cast<std::uint8_t>((c + 1) % colors);
                }
            } else if (above) {
                if (is(cell - kColumns, c) && is(cell - 2 * kColumns, c))
                    c = static_cast<std::uint8_t>((c + 1) % colors);
            } else if (left) {
                if (is(cell - 1, c) && is(cell - 2, c)) c = static_cast<std::uint8_t>((c + 1) % colors);
            }
            grid[cell] = Candy{c, Special::Plain};
        }
        if (find_move()) return;
    }
}

std::vector<GoalProgress> Game::goal_progress() const {
    const Level& row = level_row(level);
    std::vector<GoalProgress> goals;
    goals.push_back({std::min(score, row.points), row.points, GoalKind::Score});
    if (row.collect > 0) goals.push_back({std::min(collected, row.collect), row.collect, GoalKind::Collect});
    std::uint32_t total = frost_total(level);
    if (total > 0) {
        std::uint64_t left = 0;
        for (std::uint8_t layers : frost) left += layers;
        std::uint32_t cleared = left >= total ? 0 : static_cast<std::uint32_t>(total - left);
        goals.push_back({cleared, total, GoalKind::Frost});
    }
    return goals;
}

bool Game::is_over() const {
    if (moves == 0) return true;
    std::vector<GoalProgress> goals = goal_progress();
    return std::all_of(goals.begin(), goals.end(), [](const GoalProgress& goal) { return goal.met(); });
}

std::optional<std::pair<std::size_t, std::size_t>> Game::find_move() const {
    if (grid.size() < kCells) return std::nullopt;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (column_of(cell) + 1 < kColumns && is_legal_swap(grid, cell, cell + 1)) {
            return std::pair{cell, cell + 1};
        }
        if (cell + kColumns < kCells && is_legal_swap(grid, cell, cell + kColumns)) {
            return std::pair{cell, cell + kColumns};
        }
    }
    return std::nullopt;
}

void Game::check_level_end(Save& state) {
    std::vector<GoalProgress> goals = state.game.goal_progress();
    if (!std::all_of(goals.begin(), goals.end(), [](const GoalProgress& goal) { return goal.met(); })) return;
    std::uint32_t moves = state.game.moves;
    std::uint8_t stars = moves >= 10 ? 3 : moves >= 5 ? 2 : 1;
    std::uint8_t& entry = state.stars[std::min<std::uint64_t>(state.game.level, kLevelCount - 1)];
    entry = std::max(entry, stars);
}

std::optional<Save> Game::from_save(const Save& save) {
    const Game& game = save.game;
    if (game.level >= kLevelCount || game.grid.size() != kCells || game.frost.size() != kCells || game.rng == 0) {
        return std::nullopt;
    }
    const Level& row = LEVELS[game.level];
    if (game.moves > row.moves) return std::nullopt;
    for (std::uint8_t stars : save.stars) {
        if (stars > 3) return std::nullopt;
    }
    if (game.score > kScoreLimit) return std::nullopt;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        bool hole = is_hole(game.level, cell);
        const Cell& content = game.grid[cell];
        if (hole == content.has_value()) return std::nullopt;
        if (content && content->color >= row.colors) return std::nullopt;
        if (game.frost[cell] > 2 || (hole && game.frost[cell] != 0)) return std::nullopt;
    }
    if (!find_runs(game.grid).empty()) return std::nullopt;
    Save sound = save;
    // A level that can never move again would leave the player stuck: deal it anew.
    if (!sound.game.is_over() && !sound.game.find_move()) sound.game.deal();
    return sound;
}

Save restore_or_start(const std::optional<Save>& stored, std::uint64_t seed) {
    if (stored) {
        if (std::optional<Save> sound = Game::from_save(*stored)) return *sound;
    }
    Save fresh;
    fresh.game = Game::new_level(0, seed);
    if (stored && std::all_of(stored->stars.begin(), stored->stars.end(), [](std::uint8_t s) { return s <= 3; })) {
        fresh.stars = stored->stars;
    }
    return fresh;
}

SwapResult Game::resolve_swap(std::size_t a, std::size_t b) { return detail::resolve_swap(*this, a, b, kWaveLimit); }

SwapResult detail::resolve_swap(Game& state, std::size_t a, std::size_t b, std::uint32_t wave_limit) {
    Grid& grid = state.grid;
    std::vector<std::uint8_t>& frost = state.frost;
    SwapResult result;
    if (grid.size() != kCells || frost.size() != kCells) return result;
    if (a >= kCells || b >= kCells || !are_neighbours(a, b) || !grid[a] || !grid[b]) return result;
    if (state.is_over()) return result;

    const bool special_swap = is_rainbow(grid[a]) || is_rainbow(grid[b]) ||
                              (grid[a]->special != Special::Plain && grid[b]->special != Special::Plain);
    std::swap(grid[a], grid[b]);
    result.steps.push_back(swap_step(state, MoveStepKind::Swap, a, b));

    std::vector<std::size_t> trigger;
    if (special_swap) {
        --state.moves;
        result.consumed = true;
        trigger = {a, b};
        if (!grid[a] || !grid[b]) qel::panic("both swapped cells were checked to hold a candy");
        const Candy moved_a = *grid[a];
        const Candy moved_b = *grid[b];
        if (moved_a.special != Special::Rainbow && moved_b.special != Special::Rainbow) {
            std::size_t reach = moved_a.special == Special::Wrapped || moved_b.special == Special::Wrapped ? 1 : 0;
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                if (distance(row_of(cell), row_of(b)) <= reach || distance(column_of(cell), column_of(b)) <= reach) {
                    trigger.push_back(cell);
                }
            }
        } else {
            const Candy partner = moved_a.special == Special::Rainbow ? moved_b : moved_a;
            bool turns = partner.special == Special::Row || partner.special == Special::Column ||
                         partner.special == Special::Wrapped;
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                Cell& content = grid[cell];
                if (!content) continue;
                if (partner.special == Special::Rainbow || content->color == partner.color) {
                    trigger.push_back(cell);
                    if (turns) content->special = partner.special;
                }
            }
        }
    } else if (!has_run(grid)) {
        std::swap(grid[a], grid[b]);
        result.steps.push_back(swap_step(state, MoveStepKind::SwapBack, a, b));
        return result;
    } else {
        --state.moves;
        result.consumed = true;
    }

    const std::uint8_t colors = level_row(state.level).colors;
    for (std::uint32_t wave = 1;; ++wave) {
        std::vector<std::vector<std::size_t>> runs = find_runs(grid);
        if (runs.empty() && trigger.empty()) break;

        std::array<bool, kCells> marked{};
        for (std::size_t cell : trigger) marked[cell] = true;
        for (const auto& run : runs) {
            for (std::size_t cell : run) marked[cell] = true;
        }
        trigger.clear();

        // Runs that share a cell merge into one shape (an L, a T, a cross).
        std::vector<std::vector<std::size_t>> components;
        for (const auto& run : runs) {
            std::vector<std::size_t> cells = run;
            for (;;) {
                auto found =
                    std::find_if(components.begin(), components.end(),
                                 [&](const std::vector<std::size_t>& other) { return shares_cell(other, cells); });
                if (found == components.end()) break;
                std::vector<std::size_t> other = std::move(*found);
                components.erase(found);
                for (std::size_t cell : other) {
                    if (!contains(cells, cell)) cells.push_back(cell);
                }
            }
            components.push_back(std::move(cells));
        }

        struct Creation {
            std::size_t place;
            Candy candy;
        };
        std::vector<Creation> creations;
        for (const auto& component : components) {
            std::size_t count = 0;
            const std::vector<std::size_t>* longest = nullptr;
            for (const auto& run : runs) {
                if (!shares_cell(run, component)) continue;
                ++count;
                if (!longest || run.size() >= longest->size()) longest = &run;
            }
            if (!longest) qel::panic("every component was merged from at least one run");
            Special kind;
            if (longest->size() >= 5) {
                kind = Special::Rainbow;
            } else if (count >= 2) {
                kind = Special::Wrapped;
            } else if (longest->size() == 4) {
                kind = row_of((*longest)[0]) == row_of((*longest)[1]) ? Special::Row : Special::Column;
            } else {
                continue;
            }
            std::size_t place = component[component.size() / 2];
            if (wave == 1) {
                if (contains(component, b)) {
                    place = b;
                } else if (contains(component, a)) {
                    place = a;
                }
            }
            if (!grid[place]) qel::panic("a cell in a matched run holds a candy");
            creations.push_back({place, Candy{grid[place]->color, kind}});
        }

        // Specials among the marked cells go off, lowest cell first, each once per wave.
        std::array<bool, kCells> processed{};
        for (;;) {
            std::size_t next = kCells;
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                if (marked[cell] && !processed[cell] && grid[cell]) {
                    next = cell;
                    break;
                }
            }
            if (next == kCells) break;
            processed[next] = true;
            const Candy fired = *grid[next];
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                switch (fired.special) {
                    case Special::Row:
                        if (row_of(cell) == row_of(next)) marked[cell] = true;
                        break;
                    case Special::Column:
                        if (column_of(cell) == column_of(next)) marked[cell] = true;
                        break;
                    case Special::Wrapped:
                        if (distance(row_of(cell), row_of(next)) <= 1 &&
                            distance(column_of(cell), column_of(next)) <= 1) {
                            marked[cell] = true;
                        }
                        break;
                    case Special::Rainbow:
                        if (same_color(grid[cell], fired.color)) marked[cell] = true;
                        break;
                    case Special::Plain:
                        break;
                }
            }
        }

        MoveStep clear = MoveStep::snapshot(state, MoveStepKind::Clear);
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (!marked[cell] || !grid[cell]) continue;
            clear.cleared.push_back(cell);
            if (frost[cell] > 0) --frost[cell];
            if (grid[cell]->color == 0) ++state.collected;
            grid[cell].reset();
        }
        std::uint32_t points = std::min<std::uint32_t>(wave, 5) * static_cast<std::uint32_t>(clear.cleared.size()) * 60;
        state.score += points;
        clear.wave = wave;
        clear.points = points;
        result.steps.push_back(std::move(clear));

        for (const Creation& creation : creations) grid[creation.place] = creation.candy;

        // Fall and refill, column by column, each lane between holes from the top.
        MoveStep fall;
        for (std::size_t column = 0; column < kColumns; ++column) {
            std::size_t row = 0;
            while (row < kRows) {
                if (is_hole(state.level, row * kColumns + column)) {
                    ++row;
                    continue;
                }
                std::size_t top = row;
                while (row < kRows && !is_hole(state.level, row * kColumns + column)) ++row;
                std::size_t bottom = row;
                std::vector<std::pair<std::size_t, Candy>> candies = lane_candies(state, column, top, bottom);
                for (std::size_t r = top; r < bottom; ++r) grid[r * kColumns + column].reset();
                std::size_t length = bottom - top;
                std::size_t missing = length - candies.size();
                for (std::size_t k = 0; k < length; ++k) {
                    std::size_t target = (bottom - 1 - k) * kColumns + column;
                    if (k < candies.size()) {
                        grid[target] = candies[k].second;
                        fall.shifts.emplace_back(candies[k].first, target);
                    } else {
                        grid[target] = Candy{draw_color(state.rng, colors), Special::Plain};
                        fall.shifts.emplace_back(kCells + missing, target);
                    }
                }
            }
        }
        fall.grid = grid;
        fall.frost = frost;
        fall.kind = MoveStepKind::Fall;
        fall.wave = wave;
        result.steps.push_back(std::move(fall));

        if (wave == wave_limit) {
            state.deal();
            MoveStep reshuffle = MoveStep::snapshot(state, MoveStepKind::Reshuffle);
            reshuffle.wave = wave_limit;
            result.steps.push_back(std::move(reshuffle));
            break;
        }
    }

    if (!state.find_move() && !state.is_over()) {
        state.deal();
        result.steps.push_back(MoveStep::snapshot(state, MoveStepKind::Reshuffle));
    }
    return result;
}

}  // namespace matchthree
