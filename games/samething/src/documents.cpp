#include "samething/documents.hpp"

#include <utility>

namespace samething {

SavedMatch to_save(const Game& game) {
    MatchMembers members{
        .humans = game.humans,
        .difficulty = game.difficulty,
        .cards = game.cards,
        .scores = game.scores,
        .answer = game.answer,
        .reveal = game.reveal,
        .last = game.last,
        .misses = game.misses,
        .cooldown = game.cooldown,
        .cpu_wait = game.cpu_wait,
        .deal_age = game.deal_age,
        .seed = game.seed,
    };
    return {members};
}

Game from_save(const SavedMatch& saved) {
    const MatchMembers& m = saved.members;
    Game game;
    game.humans = m.humans;
    game.difficulty = m.difficulty;
    game.cards = m.cards;
    game.scores = m.scores;
    game.answer = m.answer;
    game.reveal = m.reveal;
    game.last = m.last;
    game.misses = m.misses;
    game.cooldown = m.cooldown;
    game.cpu_wait = m.cpu_wait;
    game.deal_age = m.deal_age;
    game.seed = m.seed;
    return game;
}

}  // namespace samething

namespace qel_json {

namespace {

constexpr auto kMatchRecord = samething::MatchMembers::json_record();
constexpr std::size_t kMatchMembers = std::tuple_size_v<decltype(kMatchRecord.fields)>;

// Member `index` of the array form, read into its place.
template <std::size_t... I>
void read_match_member(Reader& reader, samething::MatchMembers& members, std::size_t index, std::index_sequence<I...>) {
    auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        constexpr auto field = std::get<J>(kMatchRecord.fields);
        using Member = std::remove_cvref_t<decltype(members.*(field.member))>;
        members.*(field.member) = Codec<Member>::read(reader);
    };
    ((I == index ? (one(std::integral_constant<std::size_t, I>{}), true) : false) || ...);
}

}  // namespace

samething::SavedMatch Codec<samething::SavedMatch>::read(Reader& reader) {
    if (reader.peek() != Kind::Array) return {Codec<samething::MatchMembers>::read(reader)};
    constexpr auto expected = "expected struct Game with 12 elements";
    std::size_t at = reader.value_offset();
    samething::SavedMatch saved;
    reader.begin_array();
    std::size_t index = 0;
    while (reader.next_element()) {
        if (index == kMatchMembers) reader.fail_at(reader.value_offset(), expected);
        read_match_member(reader, saved.members, index++, std::make_index_sequence<kMatchMembers>{});
    }
    if (index != kMatchMembers) reader.fail_at(at, expected);
    return saved;
}

void Codec<samething::SavedMatch>::write(Writer& writer, const samething::SavedMatch& saved) {
    Codec<samething::MatchMembers>::write(writer, saved.members);
}

}  // namespace qel_json
