#include "solitaire/table_code.hpp"

#include <array>
#include <bitset>

namespace solitaire {

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void append_letters(std::string& out, const std::vector<Card>& cards) {
    for (Card card : cards) out.push_back(card_letter(card));
}

// The parts of `text` between the separators; an empty text is one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool valid_column(const std::vector<Card>& column, std::uint8_t face_down) {
    if (column.size() > 19) return false;
    if (column.empty()) return face_down == 0;
    if (face_down >= 7 || face_down >= column.size()) return false;
    for (std::size_t i = face_down + 1; i < column.size(); ++i) {
        if (rank_of(column[i]) + 1 != rank_of(column[i - 1]) || !other_colour(column[i], column[i - 1])) return false;
    }
    return true;
}

}  // namespace

char card_letter(Card card) { return kLetters[card]; }

std::optional<Card> card_from_letter(char letter) {
    if (letter >= 'A' && letter <= 'Z') return static_cast<Card>(letter - 'A');
    if (letter >= 'a' && letter <= 'z') return static_cast<Card>(26 + (letter - 'a'));
    return std::nullopt;
}

std::optional<std::vector<Card>> decode_letters(std::string_view text) {
    std::vector<Card> cards;
    cards.reserve(text.size());
    for (char letter : text) {
        std::optional<Card> card = card_from_letter(letter);
        if (!card) return std::nullopt;
        cards.push_back(*card);
    }
    return cards;
}

std::string encode_table(const Table& table) {
    std::string out;
    out.reserve(80);
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out.push_back(',');
        out += std::to_string(table.face_down[c]);
        append_letters(out, table.columns[c]);
    }
    out.push_back(';');
    append_letters(out, table.stock);
    out.push_back(';');
    append_letters(out, table.waste);
    out.push_back(';');
    for (std::size_t f = 0; f < kFoundationCount; ++f) {
        if (f > 0) out.push_back(',');
        append_letters(out, table.foundations[f]);
    }
    return out;
}

std::optional<Table> decode_table(std::string_view text) {
    std::vector<std::string_view> groups = split(text, ';');
    if (groups.size() != 4) return std::nullopt;
    std::vector<std::string_view> columns = split(groups[0], ',');
    if (columns.size() != kColumnCount) return std::nullopt;
    Table table;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        std::string_view code = columns[c];
        // One character of count; anything from '0' up reads here, and validation keeps 0 to 6.
        if (code.empty() || static_cast<unsigned char>(code.front()) < '0' ||
            static_cast<unsigned char>(code.front()) > 0x7f) {
            return std::nullopt;
        }
        std::optional<std::vector<Card>> cards = decode_letters(code.substr(1));
        if (!cards) return std::nullopt;
        table.face_down[c] = static_cast<std::uint8_t>(code.front() - '0');
        table.columns[c] = std::move(*cards);
    }
    std::optional<std::vector<Card>> stock = decode_letters(groups[1]);
    std::optional<std::vector<Card>> waste = decode_letters(groups[2]);
    if (!stock || !waste) return std::nullopt;
    table.stock = std::move(*stock);
    table.waste = std::move(*waste);
    std::vector<std::string_view> foundations = split(groups[3], ',');
    if (foundations.size() != kFoundationCount) return std::nullopt;
    for (std::size_t f = 0; f < kFoundationCount; ++f) {
        std::optional<std::vector<Card>> cards = decode_letters(foundations[f]);
        if (!cards) return std::nullopt;
        table.foundations[f] = std::move(*cards);
    }
    if (!validate_table(table)) return std::nullopt;
    return table;
}

bool validate_table(const Table& table) {
    std::bitset<kCardCount> seen;
    std::size_t count = 0;
    auto take = [&](const std::vector<Card>& cards) {
        for (Card card : cards) {
            if (card >= kCardCount || seen[card]) return false;
            seen[card] = true;
            ++count;
        }
        return true;
    };
    for (const auto& column : table.columns) {
        if (!take(column)) return false;
    }
    if (!take(table.stock) || !take(table.waste)) return false;
    for (const auto& foundation : table.foundations) {
        if (!take(foundation)) return false;
    }
    if (count != kCardCount) return false;
    if (table.stock.size() + table.waste.size() > 24) return false;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!valid_column(table.columns[c], table.face_down[c])) return false;
    }
    std::array<bool, 4> suits{};
    for (const auto& foundation : table.foundations) {
        if (foundation.empty()) continue;
        if (foundation.size() > 13) return false;
        std::uint8_t suit = suit_of(foundation.front());
        if (suits[suit]) return false;
        suits[suit] = true;
        for (std::size_t i = 0; i < foundation.size(); ++i) {
            if (foundation[i] != card_of(suit, static_cast<std::uint8_t>(i))) return false;
        }
    }
    return true;
}

}  // namespace solitaire
