#pragma once
// The rotation of the decks and the deal of a round. A deck never shows a card again until every
// card of it has been played: each deck keeps a cycle (the seed of a shuffled order of its cards
// and how many of that order have been dealt). A round deals the cards the cycle has not shown yet
// first, then a fresh cycle's order; at the round's end the position moves on by the cards dealt.
// Positions are kept per deck locale and deck id ("en/animals").

#include "qel_json/codec.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace charades {

// Changes the low 32 bits of a round's seed into the seed of the cycle after it.
inline constexpr std::uint64_t kNextCycle = 0x9E3779B9;

struct DeckPos {
    std::uint64_t seed = 0;
    std::uint64_t next = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("seed", &DeckPos::seed), qel_json::required("next", &DeckPos::next))
            .accept_array();
    }
    friend bool operator==(const DeckPos&, const DeckPos&) = default;
};

// A map from key to value ordered by the key's bytes, stored as a JSON object of any keys.
template <class T>
struct KeyedMap : std::map<std::string, T, std::less<>> {};

}  // namespace charades

template <qel_json::Codable T>
struct qel_json::Codec<charades::KeyedMap<T>> {
    static charades::KeyedMap<T> read(Reader& reader) {
        charades::KeyedMap<T> result;
        reader.begin_object();
        while (std::optional<std::string> name = reader.next_member())
            result[std::move(*name)] = Codec<T>::read(reader);
        return result;
    }
    static void write(Writer& writer, const charades::KeyedMap<T>& map) {
        writer.begin_object();
        for (const auto& [key, value] : map) {
            writer.key(key);
            Codec<T>::write(writer, value);
        }
        writer.end_object();
    }
};

namespace charades {

struct Rotation {
    KeyedMap<DeckPos> decks;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("decks", &Rotation::decks)).accept_array();
    }
    friend bool operator==(const Rotation&, const Rotation&) = default;
};

std::string rotation_key(std::string_view code, std::string_view id);

// A permutation of 0..n-1 by a Fisher-Yates shuffle driven by xorshift64 from `seed | 1`.
std::vector<std::size_t> shuffled_order(std::size_t n, std::uint64_t seed);

// The round's card order (each of the n indexes once): the rest of the deck's cycle, then the
// next cycle's order without those. Creates the deck's entry, or starts a new cycle when the
// current one is used up.
std::vector<std::size_t> deal_order(Rotation& rotation, std::string_view code, std::string_view id, std::size_t n,
                                    std::uint64_t seed);

// Moves the deck's position by the `dealt` cards of a round dealt with `seed`.
void advance_rotation(Rotation& rotation, std::string_view code, std::string_view id, std::size_t n, std::uint64_t seed,
                      std::uint64_t dealt);

struct Answer {
    std::string word;
    bool passed = false;
    friend bool operator==(const Answer&, const Answer&) = default;
};

// The deal of a running round and its clock.
struct Round {
    std::vector<std::string> cards;
    std::vector<Answer> answers;
    // Cards dealt so far; the card on screen is `cards[dealt - 1]` while it is unanswered.
    std::size_t dealt = 0;
    double round_length = 0;
    double elapsed = 0;

    // The card on screen, or none (every dealt card answered, or no card).
    const std::string* current() const;
    // Records the answer for the card on screen and deals the next one; false when there is none.
    bool answer(bool passed);
    // No card is left to answer.
    bool out_of_cards() const { return current() == nullptr; }
    double remaining() const;
    std::uint32_t correct() const;
};

}  // namespace charades
