#include "paintfight/documents.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qel_json {

namespace {

using paintfight::Burst;
using paintfight::Game;
using paintfight::Rider;
using paintfight::Vec2;

enum Member : std::size_t {
    Humans,
    Count,
    Riders,
    Paint,
    Scores,
    Elapsed,
    Countdown,
    Finished,
    RoundWins,
    Recorded,
    Steps,
    Pickup,
    PickupBurst,
    BurstMember,
    NextPickup,
    BoostedUntil,
    Accumulator,
    MemberCount
};
constexpr std::array<std::string_view, MemberCount> kNames = {
    "humans",   "count", "riders", "paint",        "scores", "elapsed",     "countdown",     "finished",   "round_wins",
    "recorded", "steps", "pickup", "pickup_burst", "burst",  "next_pickup", "boosted_until", "accumulator"};
constexpr std::array<bool, MemberCount> kRequired = {true,  true, true,  true,  true,  true,  true,  true, false,
                                                     false, true, false, false, false, false, false, true};

// Each of the members of an object, or the values of an array, in order, to `member`; an object
// member not among `names` is skipped. Answers which were seen.
template <std::size_t N, class Read>
std::array<bool, N> read_members(Reader& reader, const std::array<std::string_view, N>& names, std::string_view what,
                                 Read&& member) {
    const std::size_t start = reader.value_offset();
    std::array<bool, N> seen{};
    if (reader.peek() == Kind::Array) {
        reader.begin_array();
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == N)
                reader.fail_at(reader.value_offset(),
                               "more than " + std::to_string(N) + " values for " + std::string(what));
            member(index);
            seen[index++] = true;
        }
        return seen;
    }
    (void)start;
    reader.begin_object();
    while (std::optional<std::string> name = reader.next_member()) {
        std::size_t index = 0;
        while (index < N && names[index] != *name) ++index;
        if (index == N) {
            reader.skip_value();
            continue;
        }
        member(index);
        seen[index] = true;
    }
    return seen;
}

template <std::size_t N>
void require_all(Reader& reader, std::size_t start, const std::array<bool, N>& seen,
                 const std::array<std::string_view, N>& names, const std::array<bool, N>& required) {
    for (std::size_t i = 0; i < N; ++i) {
        if (required[i] && !seen[i]) reader.fail_at(start, "missing member \"" + std::string(names[i]) + "\"");
    }
}

// A point as the kit stores it: {"x": .., "y": ..}, or [x, y].
Vec2 read_point(Reader& reader) { return Codec<Vec2>::read(reader); }

void write_point(Writer& writer, Vec2 point) { Codec<Vec2>::write(writer, point); }

Rider read_rider(Reader& reader) {
    static constexpr std::array<std::string_view, 2> kRider = {"pos", "angle"};
    const std::size_t start = reader.value_offset();
    Rider rider;
    auto seen = read_members(reader, kRider, "a rider", [&](std::size_t index) {
        if (index == 0) {
            rider.pos = read_point(reader);
        } else {
            rider.angle = reader.read_double();
        }
    });
    require_all(reader, start, seen, kRider, {true, true});
    return rider;
}

std::optional<Burst> read_burst(Reader& reader) {
    if (reader.peek() == Kind::Null) {
        reader.read_null();
        return std::nullopt;
    }
    const std::size_t start = reader.value_offset();
    Burst burst;
    std::size_t count = 0;
    reader.begin_array();
    while (reader.next_element()) {
        if (count == 0) {
            burst.centre = read_point(reader);
        } else if (count == 1) {
            burst.time = reader.read_double();
        } else if (count == 2) {
            burst.owner = reader.read_integer<std::uint64_t>();
        } else {
            reader.fail_at(start, "expected the splash as three values");
        }
        ++count;
    }
    if (count != 3) reader.fail_at(start, "expected the splash as three values");
    return burst;
}

template <class T, std::size_t N, class ReadOne>
void read_four(Reader& reader, std::array<T, N>& values, ReadOne&& read_one) {
    read_exactly(reader, N, [&](std::size_t i) { values[i] = read_one(); });
}

void read_member(Reader& reader, Game& game, std::size_t member) {
    switch (member) {
        case Humans:
            game.humans = reader.read_integer<std::uint64_t>();
            break;
        case Count:
            game.count = reader.read_integer<std::uint64_t>();
            break;
        case Riders:
            game.riders.clear();
            reader.begin_array();
            while (reader.next_element()) game.riders.push_back(read_rider(reader));
            break;
        case Paint:
            game.paint.clear();
            game.paint.reserve(paintfight::CELL_COUNT);
            reader.begin_array();
            while (reader.next_element()) game.paint.push_back(reader.read_integer<std::uint8_t>());
            break;
        case Scores:
            read_four(reader, game.scores, [&] { return reader.read_integer<std::uint32_t>(); });
            break;
        case Elapsed:
            game.elapsed = reader.read_double();
            break;
        case Countdown:
            game.countdown = reader.read_double();
            break;
        case Finished:
            game.finished = reader.read_bool();
            break;
        case RoundWins:
            read_four(reader, game.round_wins, [&] { return reader.read_integer<std::uint32_t>(); });
            break;
        case Recorded:
            game.recorded = reader.read_bool();
            break;
        case Steps:
            game.steps = reader.read_integer<std::uint64_t>();
            break;
        case Pickup:
            if (reader.peek() == Kind::Null) {
                reader.read_null();
                game.pickup.reset();
            } else {
                game.pickup = read_point(reader);
            }
            break;
        case PickupBurst:
            game.pickup_burst = reader.read_bool();
            break;
        case BurstMember:
            game.burst = read_burst(reader);
            break;
        case NextPickup:
            game.next_pickup = reader.read_double();
            break;
        case BoostedUntil:
            read_four(reader, game.boosted_until, [&] { return reader.read_double(); });
            break;
        case Accumulator:
            game.accumulator = reader.read_double();
            break;
        default:
            break;
    }
}

template <class T, std::size_t N>
void write_four(Writer& writer, const std::array<T, N>& values) {
    writer.begin_array();
    for (const T& value : values) Codec<T>::write(writer, value);
    writer.end_array();
}

}  // namespace

Game Codec<Game>::read(Reader& reader) {
    const std::size_t start = reader.value_offset();
    Game game;
    // A stored match that leaves out when the next pickup may come lets it come at once.
    game.next_pickup = 0;
    auto seen = read_members(reader, kNames, "a match", [&](std::size_t member) { read_member(reader, game, member); });
    require_all(reader, start, seen, kNames, kRequired);
    game.picked_up = false;
    return game;
}

void Codec<Game>::write(Writer& writer, const Game& game) {
    writer.begin_object();
    writer.key(kNames[Humans]);
    writer.unsigned_integer(game.humans);
    writer.key(kNames[Count]);
    writer.unsigned_integer(game.count);
    writer.key(kNames[Riders]);
    writer.begin_array();
    for (const Rider& rider : game.riders) {
        writer.begin_object();
        writer.key("pos");
        write_point(writer, rider.pos);
        writer.key("angle");
        writer.number(rider.angle);
        writer.end_object();
    }
    writer.end_array();
    writer.key(kNames[Paint]);
    writer.begin_array();
    for (std::uint8_t cell : game.paint) writer.unsigned_integer(cell);
    writer.end_array();
    writer.key(kNames[Scores]);
    write_four(writer, game.scores);
    writer.key(kNames[Elapsed]);
    writer.number(game.elapsed);
    writer.key(kNames[Countdown]);
    writer.number(game.countdown);
    writer.key(kNames[Finished]);
    writer.boolean(game.finished);
    writer.key(kNames[RoundWins]);
    write_four(writer, game.round_wins);
    writer.key(kNames[Recorded]);
    writer.boolean(game.recorded);
    writer.key(kNames[Steps]);
    writer.unsigned_integer(game.steps);
    writer.key(kNames[Pickup]);
    if (game.pickup) {
        write_point(writer, *game.pickup);
    } else {
        writer.null();
    }
    writer.key(kNames[PickupBurst]);
    writer.boolean(game.pickup_burst);
    writer.key(kNames[BurstMember]);
    if (game.burst) {
        writer.begin_array();
        write_point(writer, game.burst->centre);
        writer.number(game.burst->time);
        writer.unsigned_integer(game.burst->owner);
        writer.end_array();
    } else {
        writer.null();
    }
    writer.key(kNames[NextPickup]);
    writer.number(game.next_pickup);
    writer.key(kNames[BoostedUntil]);
    write_four(writer, game.boosted_until);
    writer.key(kNames[Accumulator]);
    writer.number(game.accumulator);
    writer.end_object();
}

}  // namespace qel_json
