#include "solitaire/moves.hpp"

#include <algorithm>

namespace solitaire {

namespace {

using Kind = SolverMoveKind;

// More than any position of a real game can offer: each column top takes at most two cards
// of the rank below, and every talon card, run and foundation card aims at those.
constexpr std::size_t kCandidateCapacity = 256;

// No member initialisers: the list's storage is left unset until a candidate is added.
struct Candidate {
    std::uint32_t priority;
    SolverMove move;
};

class Candidates {
public:
    void add(SolverMove move, std::uint32_t priority) {
        if (size_ < items_.size()) items_[size_++] = Candidate{priority, move};
    }
    bool empty() const { return size_ == 0; }

    void jitter(std::uint64_t& state) {
        for (std::size_t i = 0; i < size_; ++i)
            items_[i].priority += static_cast<std::uint32_t>(splitmix_next(state) % 160);
    }

    // Highest priority first; equal priorities keep the order they were produced in. An insertion
    // sort: the lists are short, it is stable, and it needs no buffer.
    void sort_into(std::vector<SolverMove>& out) {
        for (std::size_t i = 1; i < size_; ++i) {
            Candidate item = items_[i];
            std::size_t j = i;
            while (j > 0 && items_[j - 1].priority < item.priority) {
                items_[j] = items_[j - 1];
                --j;
            }
            items_[j] = item;
        }
        for (std::size_t i = 0; i < size_; ++i) out.push_back(items_[i].move);
    }

private:
    std::array<Candidate, kCandidateCapacity> items_;
    std::size_t size_ = 0;
};

void push_card(SnapshotColumn& column, Card card) {
    if (column.len < kColumnSlots) column.cards[column.len++] = card;
}

// A column left with face-down cards only turns its top one up.
void uncover(SnapshotColumn& column) {
    if (column.len > 0 && column.face_down == column.len) --column.face_down;
}

Card top_of(const SnapshotColumn& column) { return column.cards[column.len - 1]; }

bool fits_on(Card card, Card below) { return rank_of(card) + 1 == rank_of(below) && other_colour(card, below); }

std::uint8_t first_empty_column(const Snapshot& s) {
    for (std::uint8_t c = 0; c < kColumnCount; ++c) {
        if (s.columns[c].len == 0) return c;
    }
    return kColumnCount;
}

}  // namespace

Snapshot Snapshot::capture(const Table& table) {
    Snapshot s;
    s.cursor = static_cast<std::uint8_t>(std::min(table.waste.size(), kTalonSlots));
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const std::vector<Card>& column = table.columns[c];
        SnapshotColumn& into = s.columns[c];
        into.len = static_cast<std::uint8_t>(std::min(column.size(), kColumnSlots));
        std::copy_n(column.begin(), into.len, into.cards.begin());
        into.face_down = std::min(table.face_down[c], into.len);
    }
    for (const std::vector<Card>& foundation : table.foundations) {
        if (!foundation.empty()) s.homes[suit_of(foundation.back())] = rank_of(foundation.back()) + 1;
    }
    for (Card card : table.waste) {
        if (s.talon_len < kTalonSlots) s.talon[s.talon_len++] = card;
    }
    for (auto it = table.stock.rbegin(); it != table.stock.rend(); ++it) {
        if (s.talon_len < kTalonSlots) s.talon[s.talon_len++] = *it;
    }
    return s;
}

void Snapshot::apply(SolverMove move) {
    std::uint8_t a = move_operand(move, 1);
    std::uint8_t b = move_operand(move, 2);
    std::uint8_t c = move_operand(move, 3);
    switch (static_cast<Kind>(move_kind(move))) {
        case Kind::TalonToFoundation:
        case Kind::TalonToColumn: {
            Card card = a;
            if (card >= kCardCount) return;
            for (std::uint8_t i = 0; i < talon_len; ++i) {
                if (talon[i] != card) continue;
                std::copy(talon.begin() + i + 1, talon.begin() + talon_len, talon.begin() + i);
                talon[--talon_len] = 0;
                cursor = i;
                break;
            }
            if (move_kind(move) == static_cast<std::uint8_t>(Kind::TalonToFoundation)) {
                ++homes[suit_of(card)];
            } else if (b < kColumnCount) {
                push_card(columns[b], card);
            }
            return;
        }
        case Kind::ColumnToFoundation: {
            if (a >= kColumnCount || columns[a].len == 0) return;
            SnapshotColumn& column = columns[a];
            Card card = column.cards[--column.len];
            column.cards[column.len] = 0;
            ++homes[suit_of(card)];
            uncover(column);
            return;
        }
        case Kind::ColumnToColumn: {
            if (a >= kColumnCount || c >= kColumnCount || a == c || b > columns[a].len) return;
            SnapshotColumn& source = columns[a];
            for (std::uint8_t i = source.len - b; i < source.len; ++i) {
                push_card(columns[c], source.cards[i]);
                source.cards[i] = 0;
            }
            source.len = static_cast<std::uint8_t>(source.len - b);
            uncover(source);
            return;
        }
        case Kind::FoundationToColumn: {
            if (a >= 4 || b >= kColumnCount || homes[a] == 0) return;
            --homes[a];
            push_card(columns[b], card_of(a, homes[a]));
            return;
        }
    }
}

void Snapshot::play_safe(bool ordered, std::vector<SolverMove>& line) {
    bool applied = true;
    while (applied) {
        applied = false;
        for (std::uint8_t c = 0; c < kColumnCount; ++c) {
            if (columns[c].len == 0 || !safe_home(*this, top_of(columns[c]))) continue;
            SolverMove move = solver_move(Kind::ColumnToFoundation, c);
            apply(move);
            line.push_back(move);
            applied = true;
        }
        // In Turn Three the talon's order decides what comes up next; a safe card there is left to
        // the search.
        if (ordered) continue;
        std::uint8_t i = 0;
        while (i < talon_len) {
            if (!safe_home(*this, talon[i])) {
                ++i;
                continue;
            }
            SolverMove move = solver_move(Kind::TalonToFoundation, talon[i]);
            apply(move);
            line.push_back(move);
            applied = true;
        }
    }
}

namespace detail {

std::array<bool, kTalonSlots> reachable_talon(const Snapshot& s, bool ordered) {
    std::array<bool, kTalonSlots> reachable{};
    if (!ordered) {
        std::fill_n(reachable.begin(), s.talon_len, true);
        return reachable;
    }
    if (s.cursor != 0) reachable[s.cursor - 1] = true;
    for (std::size_t k = 1; s.cursor + 3 * (k - 1) < s.talon_len; ++k)
        reachable[std::min<std::size_t>(s.cursor + 3 * k, s.talon_len) - 1] = true;
    // After a recycle the draws start again from the first talon card.
    for (std::size_t k = 1; 3 * (k - 1) < s.talon_len; ++k)
        reachable[std::min<std::size_t>(3 * k, s.talon_len) - 1] = true;
    return reachable;
}

void append_legal_moves(const Snapshot& s, bool ordered, bool foundations_first, std::uint64_t* jitter,
                        std::vector<SolverMove>& out) {
    Candidates list;
    const std::uint8_t empty_column = first_empty_column(s);
    const bool any_empty = empty_column < kColumnCount;

    for (std::uint8_t c = 0; c < kColumnCount; ++c) {
        const SnapshotColumn& column = s.columns[c];
        if (column.len == 0 || !playable_home(s, top_of(column))) continue;
        bool turns_card = column.len - column.face_down == 1 && column.face_down > 0;
        list.add(solver_move(Kind::ColumnToFoundation, c), turns_card ? 900u + 10u * column.face_down : 700u);
    }

    const std::array<bool, kTalonSlots> reachable = reachable_talon(s, ordered);
    for (std::uint8_t i = 0; i < s.talon_len; ++i) {
        if (reachable[i] && playable_home(s, s.talon[i]))
            list.add(solver_move(Kind::TalonToFoundation, s.talon[i]), 650);
    }
    if (foundations_first && !list.empty()) {
        list.sort_into(out);
        return;
    }

    for (std::uint8_t i = 0; i < s.talon_len; ++i) {
        if (!reachable[i]) continue;
        Card card = s.talon[i];
        if (rank_of(card) == kKing && any_empty) {
            list.add(solver_move(Kind::TalonToColumn, card, empty_column), 450);
            continue;
        }
        for (std::uint8_t c = 0; c < kColumnCount; ++c) {
            const SnapshotColumn& column = s.columns[c];
            if (column.len != 0 && fits_on(card, top_of(column)))
                list.add(solver_move(Kind::TalonToColumn, card, c), 500);
        }
    }

    for (std::uint8_t from = 0; from < kColumnCount; ++from) {
        const SnapshotColumn& source = s.columns[from];
        const std::uint8_t face_up = source.len - source.face_down;
        for (std::uint8_t n = 1; n <= face_up; ++n) {
            const bool whole = n == face_up;
            // A partial run is only worth moving when that frees a card for its foundation.
            if (!whole && !playable_home(s, source.cards[source.len - n - 1])) continue;
            const Card bottom = source.cards[source.len - n];
            std::uint32_t priority = !whole ? 400u : source.face_down > 0 ? 800u + 10u * source.face_down : 250u;
            if (rank_of(bottom) == kKing && any_empty) {
                // A king already heading an otherwise empty column gains nothing from another one.
                if (!whole || source.face_down > 0)
                    list.add(solver_move(Kind::ColumnToColumn, from, n, empty_column), priority);
                continue;
            }
            for (std::uint8_t to = 0; to < kColumnCount; ++to) {
                const SnapshotColumn& target = s.columns[to];
                if (to != from && target.len != 0 && fits_on(bottom, top_of(target)))
                    list.add(solver_move(Kind::ColumnToColumn, from, n, to), priority);
            }
        }
    }

    for (std::uint8_t suit = 0; suit < 4; ++suit) {
        if (s.homes[suit] == 0) continue;
        const std::uint8_t rank = s.homes[suit] - 1;
        // Only a card that may still have to hold a lower card of the other colour comes back.
        if (rank <= 1 || others_caught_up(s, suit, rank)) continue;
        const Card card = card_of(suit, rank);
        if (rank == kKing && any_empty) {
            list.add(solver_move(Kind::FoundationToColumn, suit, empty_column), 60);
            continue;
        }
        for (std::uint8_t c = 0; c < kColumnCount; ++c) {
            const SnapshotColumn& column = s.columns[c];
            if (column.len != 0 && fits_on(card, top_of(column)))
                list.add(solver_move(Kind::FoundationToColumn, suit, c), 60);
        }
    }

    if (jitter) list.jitter(*jitter);
    list.sort_into(out);
}

}  // namespace detail

std::vector<SolverMove> legal_moves(const Snapshot& snapshot, bool ordered, bool foundations_first,
                                    std::uint64_t* jitter) {
    std::vector<SolverMove> moves;
    detail::append_legal_moves(snapshot, ordered, foundations_first, jitter, moves);
    return moves;
}

}  // namespace solitaire
