#include "solitaire/rules.hpp"

#include <algorithm>
#include <cmath>

namespace solitaire {

namespace {

constexpr bool index_in_range(Pile pile) {
    switch (pile.kind) {
        case PileKind::Foundation:
            return pile.index < kFoundationCount;
        case PileKind::Column:
            return pile.index < kColumnCount;
        default:
            return true;
    }
}

constexpr bool same_pile(Pile a, Pile b) {
    if (a.kind != b.kind) return false;
    return a.kind == PileKind::Stock || a.kind == PileKind::Waste || a.index == b.index;
}

std::vector<Card>& pile_of(Table& table, Pile pile) {
    switch (pile.kind) {
        case PileKind::Stock:
            return table.stock;
        case PileKind::Waste:
            return table.waste;
        case PileKind::Foundation:
            return table.foundations[pile.index];
        case PileKind::Column:
            break;
    }
    return table.columns[pile.index];
}

std::size_t face_up_count(const Table& table, std::size_t column) {
    return table.columns[column].size() - table.face_down[column];
}

// The card of a legal transfer that lands on the destination's top, or none when the source
// cannot give `count` cards.
std::optional<Card> moving_card(const Table& table, Pile from, std::uint32_t count) {
    switch (from.kind) {
        case PileKind::Stock:
            return std::nullopt;
        case PileKind::Waste:
        case PileKind::Foundation: {
            std::span<const Card> cards = table.pile(from);
            if (count != 1 || cards.empty()) return std::nullopt;
            return cards.back();
        }
        case PileKind::Column:
            break;
    }
    const std::vector<Card>& column = table.columns[from.index];
    if (count > face_up_count(table, from.index)) return std::nullopt;
    std::size_t bottom = column.size() - count;
    for (std::size_t i = bottom + 1; i < column.size(); ++i) {
        if (rank_of(column[i]) + 1 != rank_of(column[i - 1]) || !other_colour(column[i], column[i - 1])) {
            return std::nullopt;
        }
    }
    return column[bottom];
}

std::optional<std::uint32_t> lowest_empty_foundation(const Table& table) {
    for (std::uint32_t f = 0; f < kFoundationCount; ++f) {
        if (table.foundations[f].empty()) return f;
    }
    return std::nullopt;
}

std::int64_t transfer_delta(PileKind from, PileKind to) {
    if (from == PileKind::Waste) return to == PileKind::Foundation ? 10 : 5;
    if (from == PileKind::Column) return to == PileKind::Foundation ? 10 : 0;
    if (from == PileKind::Foundation && to == PileKind::Column) return -15;
    return 0;
}

std::int64_t speed_bonus(double elapsed) {
    // NaN fails the comparison as well.
    if (!(elapsed >= 30.0)) return 0;
    return static_cast<std::int64_t>(std::trunc(700000.0 / elapsed));
}

}  // namespace

Game Game::start(Table table, DrawMode mode, bool proven) {
    Game game;
    game.table = std::move(table);
    game.mode = mode;
    game.proven = proven;
    return game;
}

bool is_legal(const Game& game, Pile from, std::uint32_t count, Pile to) {
    const Table& table = game.table;
    if (game.won || same_pile(from, to) || !index_in_range(to)) return false;
    if (count == 0 || !index_in_range(from)) return false;
    std::optional<Card> card = moving_card(table, from, count);
    if (!card) return false;
    switch (to.kind) {
        case PileKind::Stock:
        case PileKind::Waste:
            return false;
        case PileKind::Foundation: {
            if (count != 1 || from.kind == PileKind::Foundation) return false;
            if (std::optional<std::uint32_t> f = foundation_of_suit(table, suit_of(*card))) {
                return to.index == *f && rank_of(table.foundations[*f].back()) + 1 == rank_of(*card);
            }
            return rank_of(*card) == 0 && lowest_empty_foundation(table) == to.index;
        }
        case PileKind::Column:
            break;
    }
    const std::vector<Card>& column = table.columns[to.index];
    if (column.empty()) return rank_of(*card) == kKing;
    return rank_of(*card) + 1 == rank_of(column.back()) && other_colour(*card, column.back());
}

std::optional<MoveOutcome> Game::apply(const Move& move) {
    const auto* transfer = std::get_if<Transfer>(&move);
    if (transfer) {
        if (!is_legal(*this, transfer->from, transfer->count, transfer->to)) return std::nullopt;
    } else if (won || (table.stock.empty() && table.waste.empty())) {
        return std::nullopt;
    }

    HistoryEntry entry{table, score, moves, recycles};
    MoveOutcome outcome;
    std::int64_t delta = 0;
    if (!transfer) {
        if (!table.stock.empty()) {
            std::size_t n = mode == DrawMode::One ? 1 : std::min<std::size_t>(3, table.stock.size());
            for (std::size_t i = 0; i < n; ++i) {
                table.waste.push_back(table.stock.back());
                table.stock.pop_back();
            }
            outcome.drawn = static_cast<std::uint32_t>(n);
        } else {
            // The former bottom of the waste comes up first again, so every pass turns the cards
            // in the same order.
            table.stock.assign(table.waste.rbegin(), table.waste.rend());
            table.waste.clear();
            ++recycles;
            delta = mode == DrawMode::One ? -100 : -20;
            outcome.recycled = true;
        }
    } else {
        std::vector<Card>& source = pile_of(table, transfer->from);
        std::vector<Card>& target = pile_of(table, transfer->to);
        auto first = source.end() - static_cast<std::ptrdiff_t>(transfer->count);
        outcome.card = *first;
        target.insert(target.end(), first, source.end());
        source.erase(first, source.end());
        delta = transfer_delta(transfer->from.kind, transfer->to.kind);
        if (transfer->from.kind == PileKind::Column) {
            std::uint32_t c = transfer->from.index;
            if (source.empty()) {
                outcome.emptied = c;
            } else if (table.face_down[c] == source.size()) {
                --table.face_down[c];
                delta += 5;
                outcome.turned = TurnedCard{c, source.back()};
            }
        }
        outcome.to_foundation = transfer->to.kind == PileKind::Foundation;
        outcome.suit_complete = outcome.to_foundation && rank_of(outcome.card) == kKing;
    }

    std::int64_t applied = std::max(delta, -score);
    score += applied;
    outcome.delta = applied;
    ++moves;
    history.push_back(std::move(entry));
    if (history.size() > kHistoryLimit) history.pop_front();

    if (table.complete()) {
        won = true;
        std::int64_t bonus = speed_bonus(elapsed);
        score += bonus;
        outcome.delta += bonus;
        outcome.won = true;
    }
    return outcome;
}

bool Game::undo() {
    if (won || history.empty()) return false;
    HistoryEntry& entry = history.back();
    table = std::move(entry.table);
    score = entry.score;
    moves = entry.moves;
    recycles = entry.recycles;
    history.pop_back();
    return true;
}

std::optional<Pile> best_destination(const Game& game, Pile source, std::uint32_t count) {
    std::span<const Card> cards = game.table.pile(source);
    if (count == 1 && !cards.empty()) {
        if (std::optional<std::uint32_t> f = foundation_for(game.table, cards.back())) {
            if (is_legal(game, source, 1, Pile::foundation(*f))) return Pile::foundation(*f);
        }
    }
    std::optional<Pile> empty_column;
    for (std::uint32_t c = 0; c < kColumnCount; ++c) {
        if (!is_legal(game, source, count, Pile::column(c))) continue;
        if (!game.table.columns[c].empty()) return Pile::column(c);
        if (!empty_column) empty_column = Pile::column(c);
    }
    // A column of face-up cards only would just change places with an empty one.
    if (source.kind == PileKind::Column && source.index < kColumnCount && game.table.face_down[source.index] == 0 &&
        count == cards.size()) {
        return std::nullopt;
    }
    return empty_column;
}

std::optional<Pile> home_source(const Game& game, std::optional<Pile> chosen) {
    if (chosen) return chosen;
    auto goes_home = [&](Pile pile) {
        std::span<const Card> cards = game.table.pile(pile);
        if (cards.empty()) return false;
        std::optional<std::uint32_t> f = foundation_for(game.table, cards.back());
        return f && is_legal(game, pile, 1, Pile::foundation(*f));
    };
    if (goes_home(Pile::waste())) return Pile::waste();
    for (std::uint32_t c = 0; c < kColumnCount; ++c) {
        if (goes_home(Pile::column(c))) return Pile::column(c);
    }
    return std::nullopt;
}

std::optional<Transfer> next_home_move(const Game& game) {
    std::optional<Transfer> best;
    std::uint8_t best_rank = 0;
    for (std::uint32_t c = 0; c < kColumnCount; ++c) {
        const std::vector<Card>& column = game.table.columns[c];
        if (column.empty()) continue;
        std::optional<std::uint32_t> f = foundation_for(game.table, column.back());
        if (!f) continue;
        if (!best || rank_of(column.back()) < best_rank) {
            best = Transfer{Pile::column(c), Pile::foundation(*f), 1};
            best_rank = rank_of(column.back());
        }
    }
    return best;
}

std::vector<Pile> pickable_piles(const Game& game) {
    std::vector<Pile> piles;
    if (!game.table.waste.empty()) piles.push_back(Pile::waste());
    for (std::uint32_t c = 0; c < kColumnCount; ++c) {
        if (face_up_count(game.table, c) > 0) piles.push_back(Pile::column(c));
    }
    return piles;
}

}  // namespace solitaire
