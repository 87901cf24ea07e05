#include "charades/deal.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "gamekit/random.hpp"

namespace charades {

std::string rotation_key(std::string_view code, std::string_view id) {
    std::string key;
    key.reserve(code.size() + 1 + id.size());
    key.append(code).append("/").append(id);
    return key;
}

std::vector<std::size_t> shuffled_order(std::size_t n, std::uint64_t seed) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (n < 2) return order;
    std::uint64_t state = seed | 1;
    for (std::size_t j = n - 1; j >= 1; --j) {
        state = gamekit::random::xorshift64(state);
        std::size_t k = static_cast<std::size_t>(state % (static_cast<std::uint64_t>(j) + 1));
        std::swap(order[j], order[k]);
    }
    return order;
}

std::vector<std::size_t> deal_order(Rotation& rotation, std::string_view code, std::string_view id, std::size_t n,
                                    std::uint64_t seed) {
    auto [entry, inserted] = rotation.decks.try_emplace(rotation_key(code, id), DeckPos{.seed = seed, .next = 0});
    DeckPos& pos = entry->second;
    // A used-up cycle (or one longer than a deck that became shorter) starts again from this seed.
    if (!inserted && pos.next >= n) pos = DeckPos{.seed = seed, .next = 0};
    std::vector<std::size_t> current = shuffled_order(n, pos.seed);
    std::vector<std::size_t> result(current.begin() + static_cast<std::ptrdiff_t>(pos.next), current.end());
    std::vector<bool> taken(n, false);
    for (std::size_t index : result) taken[index] = true;
    for (std::size_t index : shuffled_order(n, seed ^ kNextCycle)) {
        if (!taken[index]) result.push_back(index);
    }
    return result;
}

void advance_rotation(Rotation& rotation, std::string_view code, std::string_view id, std::size_t n, std::uint64_t seed,
                      std::uint64_t dealt) {
    DeckPos& pos = rotation.decks[rotation_key(code, id)];
    std::uint64_t count = n;
    std::uint64_t left = pos.next > count ? 0 : count - pos.next;
    if (dealt < left) {
        pos.next += dealt;
        return;
    }
    std::vector<bool> tail(n, false);
    std::vector<std::size_t> current = shuffled_order(n, pos.seed);
    for (std::size_t i = static_cast<std::size_t>(std::min(pos.next, count)); i < n; ++i) tail[current[i]] = true;
    std::uint64_t new_seed = seed ^ kNextCycle;
    std::vector<std::size_t> following = shuffled_order(n, new_seed);
    std::uint64_t more = dealt - left;
    std::uint64_t position = 0;
    while (position < count && more > 0) {
        if (!tail[following[position]]) --more;
        ++position;
    }
    pos = DeckPos{.seed = new_seed, .next = position};
}

const std::string* Round::current() const {
    if (dealt == 0 || answers.size() >= dealt || dealt - 1 >= cards.size()) return nullptr;
    return &cards[dealt - 1];
}

bool Round::answer(bool passed) {
    const std::string* card = current();
    if (card == nullptr) return false;
    answers.push_back(Answer{.word = *card, .passed = passed});
    if (dealt < cards.size()) ++dealt;
    return true;
}

double Round::remaining() const { return std::max(round_length - elapsed, 0.0); }

std::uint32_t Round::correct() const {
    return static_cast<std::uint32_t>(
        std::count_if(answers.begin(), answers.end(), [](const Answer& a) { return !a.passed; }));
}

}  // namespace charades
