#include "solitaire/solver.hpp"

#include <algorithm>
#include <bit>

namespace solitaire {

namespace {

constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

constexpr std::uint64_t fnv1a(std::uint64_t h, const Card* cards, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        h ^= cards[i];
        h *= kFnvPrime;
    }
    return h;
}

}  // namespace

std::uint64_t position_hash(const Snapshot& s, bool ordered) {
    std::array<std::uint64_t, kColumnCount> columns{};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const SnapshotColumn& column = s.columns[c];
        std::uint64_t h = kFnvBasis ^ (std::uint64_t{column.len} + 256 * std::uint64_t{column.face_down});
        columns[c] = splitmix_mix(fnv1a(h, column.cards.data(), column.len));
    }
    // Seven values: an insertion sort beats the general one here.
    for (std::size_t i = 1; i < kColumnCount; ++i) {
        const std::uint64_t value = columns[i];
        std::size_t j = i;
        for (; j > 0 && columns[j - 1] > value; --j) columns[j] = columns[j - 1];
        columns[j] = value;
    }
    std::uint64_t a = splitmix_mix(columns[0] ^ kFnvBasis) ^ columns[1];
    for (std::size_t c = 2; c < kColumnCount; ++c) a = splitmix_mix(a) ^ columns[c];
    const std::uint64_t column_part = splitmix_mix(a);

    const std::uint64_t homes = std::uint64_t{s.homes[0]} | std::uint64_t{s.homes[1]} << 8 |
                                std::uint64_t{s.homes[2]} << 16 | std::uint64_t{s.homes[3]} << 24;
    const std::uint64_t foundation_part = splitmix_mix(homes + (std::uint64_t{1} << 32));

    std::uint64_t t = 0;
    if (ordered) {
        t = fnv1a(kFnvBasis ^ s.cursor, s.talon.data(), s.talon_len);
    } else {
        // Every talon card can be reached in Turn One: only which cards are there matters.
        for (std::size_t i = 0; i < s.talon_len; ++i) t |= std::uint64_t{1} << s.talon[i];
    }
    const std::uint64_t talon_part = splitmix_mix(t ^ 0xA5A55A5AC3C33C3Cull);

    return column_part ^ std::rotl(foundation_part, 17) ^ std::rotl(talon_part, 31);
}

namespace detail {

bool HashSet::insert(std::uint64_t hash) {
    if (hash == 0) {
        bool fresh = !has_zero_;
        has_zero_ = true;
        return fresh;
    }
    // At most half full, so probes stay short.
    if (2 * (size_ + 1) > slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) return false;
        if (slots_[i] == 0) {
            slots_[i] = hash;
            ++size_;
            return true;
        }
    }
}

bool HashSet::contains(std::uint64_t hash) const {
    if (hash == 0) return has_zero_;
    if (slots_.empty()) return false;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) return true;
        if (slots_[i] == 0) return false;
    }
}

void HashSet::clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    size_ = 0;
    has_zero_ = false;
}

void HashSet::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    size_ = 0;
    for (std::uint64_t hash : old) {
        if (hash != 0) insert(hash);
    }
}

}  // namespace detail

Solver::Solver(const Table& table, bool ordered, SolverBudget budget)
    : root_(Snapshot::capture(table)), ordered_(ordered), budget_(budget) {
    root_.play_safe(ordered_, prefix_);
    jitter_ = position_hash(root_, ordered_);
    if (root_.won()) {
        outcome_ = Solved{prefix_};
    } else if (budget_.phase0 > 0) {
        start_phase(0, 0);
    } else {
        start_after_phase0();
    }
}

std::uint64_t Solver::phase_limit() const {
    switch (phase_) {
        case 0:
            return budget_.phase0;
        case 1:
            return budget_.phase1;
        default:
            return budget_.phase2;
    }
}

void Solver::start_phase(int phase, std::uint32_t restart) {
    phase_ = phase;
    restart_ = restart;
    visited_.clear();
    phase_nodes_ = 0;
    line_ = prefix_;
    stack_.clear();
    moves_.clear();
    visited_.insert(position_hash(root_, ordered_));
    push_frame(root_, line_.size());
}

void Solver::push_frame(const Snapshot& position, std::size_t line_len) {
    Frame frame;
    frame.position = position;
    frame.begin = static_cast<std::uint32_t>(moves_.size());
    detail::append_legal_moves(position, ordered_, phase_ == 0, phase_ == 1 ? &jitter_ : nullptr, moves_);
    frame.end = static_cast<std::uint32_t>(moves_.size());
    frame.next = frame.begin;
    frame.line_len = static_cast<std::uint32_t>(line_len);
    stack_.push_back(frame);
}

void Solver::start_after_phase0() {
    if (budget_.phase1 > 0 && budget_.restarts > 0) return start_phase(1, 0);
    if (budget_.phase2 > 0) return start_phase(2, 0);
    outcome_ = GaveUp{};
}

void Solver::move_on(bool spent) {
    // Phase 0 only goes home where it can: running out of positions there proves nothing.
    if (phase_ == 0) return start_after_phase0();
    if (!spent) {
        outcome_ = NoWin{};
        return;
    }
    if (phase_ == 1 && restart_ + 1 < budget_.restarts) return start_phase(1, restart_ + 1);
    if (phase_ == 1 && budget_.phase2 > 0) return start_phase(2, 0);
    outcome_ = GaveUp{};
}

std::optional<SolveOutcome> Solver::step(std::uint64_t expansions) {
    std::uint64_t made = 0;
    while (!outcome_) {
        if (made >= expansions) return std::nullopt;
        if (stack_.empty()) {
            move_on(false);
            continue;
        }
        Frame& top = stack_.back();
        if (top.next == top.end) {
            line_.resize(top.line_len);
            moves_.resize(top.begin);
            stack_.pop_back();
            continue;
        }
        const SolverMove move = moves_[top.next++];
        Snapshot position = top.position;
        const std::size_t line_len = line_.size();
        position.apply(move);
        line_.push_back(move);
        position.play_safe(ordered_, line_);
        ++total_nodes_;
        ++made;
        if (position.won()) {
            outcome_ = Solved{line_};
            break;
        }
        if (!visited_.insert(position_hash(position, ordered_))) {
            line_.resize(line_len);
            continue;
        }
        if (++phase_nodes_ >= phase_limit()) {
            move_on(true);
            continue;
        }
        push_frame(position, line_len);
    }
    return outcome_;
}

}  // namespace solitaire
