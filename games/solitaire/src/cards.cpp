#include "solitaire/cards.hpp"

#include <algorithm>
#include <utility>

namespace solitaire {

std::span<const Card> Table::pile(PileKind kind, std::uint32_t index) const {
    switch (kind) {
        case PileKind::Stock:
            return stock;
        case PileKind::Waste:
            return waste;
        case PileKind::Foundation:
            if (index < kFoundationCount) return foundations[index];
            return {};
        case PileKind::Column:
            if (index < kColumnCount) return columns[index];
            return {};
    }
    return {};
}

bool Table::complete() const {
    return std::all_of(foundations.begin(), foundations.end(), [](const auto& f) { return f.size() == 13; });
}

std::array<Card, kCardCount> shuffled_deck(std::uint64_t seed) {
    std::array<Card, kCardCount> deck{};
    for (std::size_t i = 0; i < kCardCount; ++i) deck[i] = static_cast<Card>(i);
    std::uint64_t state = seed;
    for (std::size_t i = kCardCount - 1; i >= 1; --i) {
        std::uint64_t j = splitmix_next(state) % (i + 1);
        std::swap(deck[i], deck[j]);
    }
    return deck;
}

Table deal(std::uint64_t seed) {
    std::array<Card, kCardCount> deck = shuffled_deck(seed);
    Table table;
    std::size_t k = 0;
    for (std::size_t row = 0; row < kColumnCount; ++row) {
        for (std::size_t column = row; column < kColumnCount; ++column) table.columns[column].push_back(deck[k++]);
    }
    for (std::size_t column = 0; column < kColumnCount; ++column)
        table.face_down[column] = static_cast<std::uint8_t>(column);
    // deck[28] ends on top of the stock: it is the first card turned.
    table.stock.assign(deck.rbegin(), deck.rend() - static_cast<std::ptrdiff_t>(k));
    return table;
}

std::optional<std::uint32_t> foundation_of_suit(const Table& table, std::uint8_t suit) {
    for (std::uint32_t f = 0; f < kFoundationCount; ++f) {
        const auto& pile = table.foundations[f];
        if (!pile.empty() && suit_of(pile.front()) == suit) return f;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> foundation_for(const Table& table, Card card) {
    if (std::optional<std::uint32_t> f = foundation_of_suit(table, suit_of(card))) {
        if (rank_of(table.foundations[*f].back()) + 1 == rank_of(card)) return f;
        return std::nullopt;
    }
    if (rank_of(card) != 0) return std::nullopt;
    for (std::uint32_t f = 0; f < kFoundationCount; ++f) {
        if (table.foundations[f].empty()) return f;
    }
    return std::nullopt;
}

}  // namespace solitaire
