#include "memory/documents.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace memory {

const gamekit::Documents& documents() {
    static const gamekit::Documents game = gamekit::Documents::of("memory", {.save = "v1"});
    return game;
}

}  // namespace memory

namespace qel_json {

namespace {

using memory::Match;

// The members in document order; the first twelve are also the shortest array form.
enum Member : std::size_t {
    Players,
    Turn,
    Scores,
    Cells,
    Matched,
    Seen,
    Rng,
    First,
    Second,
    Wait,
    Moves,
    Finished,
    RoundWins,
    Recorded,
    MemberCount
};
constexpr std::array<std::string_view, MemberCount> kNames = {"players", "turn",     "scores",     "cells",   "matched",
                                                              "seen",    "rng",      "first",      "second",  "wait",
                                                              "moves",   "finished", "round_wins", "recorded"};
constexpr std::size_t kShortestArray = RoundWins;
constexpr std::array<bool, MemberCount> kRequired = {true,  true,  true, true, true, false, false,
                                                     false, false, true, true, true, false, false};

template <class T, std::size_t N>
void read_fixed(Reader& reader, std::array<T, N>& values) {
    values = Codec<std::array<T, N>>::read(reader);
}

template <class T, std::size_t N>
void write_fixed(Writer& writer, const std::array<T, N>& values) {
    writer.begin_array();
    for (const T& value : values) Codec<T>::write(writer, value);
    writer.end_array();
}

void read_member(Reader& reader, Match& match, std::size_t member) {
    switch (member) {
        case Players:
            match.players = reader.read_integer<std::uint64_t>();
            break;
        case Turn:
            match.turn = reader.read_integer<std::uint64_t>();
            break;
        case Scores:
            read_fixed(reader, match.scores);
            break;
        case Cells:
            read_fixed(reader, match.cells);
            break;
        case Matched:
            read_fixed(reader, match.matched);
            break;
        case Seen:
            read_fixed(reader, match.seen);
            break;
        case Rng:
            match.rng = reader.read_integer<std::uint64_t>();
            if (match.rng == 0) match.rng = 1;
            break;
        case First:
            match.first = Codec<std::optional<std::uint64_t>>::read(reader);
            break;
        case Second:
            match.second = Codec<std::optional<std::uint64_t>>::read(reader);
            break;
        case Wait:
            match.wait = reader.read_double();
            break;
        case Moves:
            match.moves = reader.read_integer<std::uint32_t>();
            break;
        case Finished:
            match.finished = reader.read_bool();
            break;
        case RoundWins:
            read_fixed(reader, match.round_wins);
            break;
        case Recorded:
            match.recorded = reader.read_bool();
            break;
        default:
            break;
    }
}

}  // namespace

Match Codec<Match>::read(Reader& reader) {
    const std::size_t start = reader.value_offset();
    Match match;
    std::array<bool, MemberCount> present{};
    if (reader.peek() == Kind::Array) {
        reader.begin_array();
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == MemberCount) {
                reader.fail_at(reader.value_offset(),
                               "more than " + std::to_string(MemberCount) + " values for a match");
            }
            read_member(reader, match, index);
            present[index++] = true;
        }
        if (index < kShortestArray) {
            reader.fail_at(start, "expected " + std::to_string(kShortestArray) + " to " + std::to_string(MemberCount) +
                                      " values for a match, found " + std::to_string(index));
        }
        return match;
    }
    reader.begin_object();
    while (std::optional<std::string> name = reader.next_member()) {
        std::size_t member = 0;
        while (member < MemberCount && kNames[member] != *name) ++member;
        if (member == MemberCount) {
            reader.skip_value();
            continue;
        }
        read_member(reader, match, member);
        present[member] = true;
    }
    for (std::size_t member = 0; member < MemberCount; ++member) {
        if (kRequired[member] && !present[member]) {
            reader.fail_at(start, "missing member \"" + std::string(kNames[member]) + "\"");
        }
    }
    return match;
}

void Codec<Match>::write(Writer& writer, const Match& match) {
    writer.begin_object();
    writer.key(kNames[Players]);
    writer.unsigned_integer(match.players);
    writer.key(kNames[Turn]);
    writer.unsigned_integer(match.turn);
    writer.key(kNames[Scores]);
    write_fixed(writer, match.scores);
    writer.key(kNames[Cells]);
    write_fixed(writer, match.cells);
    writer.key(kNames[Matched]);
    write_fixed(writer, match.matched);
    writer.key(kNames[Seen]);
    write_fixed(writer, match.seen);
    writer.key(kNames[Rng]);
    writer.unsigned_integer(match.rng);
    writer.key(kNames[First]);
    Codec<std::optional<std::uint64_t>>::write(writer, match.first);
    writer.key(kNames[Second]);
    Codec<std::optional<std::uint64_t>>::write(writer, match.second);
    writer.key(kNames[Wait]);
    writer.number(match.wait);
    writer.key(kNames[Moves]);
    writer.unsigned_integer(match.moves);
    writer.key(kNames[Finished]);
    writer.boolean(match.finished);
    writer.key(kNames[RoundWins]);
    write_fixed(writer, match.round_wins);
    writer.key(kNames[Recorded]);
    writer.boolean(match.recorded);
    writer.end_object();
}

}  // namespace qel_json
