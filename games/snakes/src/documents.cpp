#include "snakes/documents.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qel_json {

namespace {

using snakes::Game;
using snakes::Rider;
using snakes::Vec2;

// Reads an object of `N` named members (any order, unknown names skipped) or an array of all `N`
// values in order, handing each to `member(index)`; fails on a missing member that `required`
// marks, and on an array of another length.
template <std::size_t N, class Member>
void read_members(Reader& reader, const std::array<std::string_view, N>& names, const std::array<bool, N>& required,
                  std::string_view what, Member&& member) {
    const std::size_t start = reader.value_offset();
    std::array<bool, N> present{};
    if (reader.peek() == Kind::Array) {
        reader.begin_array();
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == N) reader.fail_at(start, "expected " + std::to_string(N) + " values for " + std::string(what));
            member(index);
            ++index;
        }
        if (index != N) {
            reader.fail_at(start, "expected " + std::to_string(N) + " values for " + std::string(what) + ", found " +
                                      std::to_string(index));
        }
        return;
    }
    reader.begin_object();
    while (std::optional<std::string> name = reader.next_member()) {
        std::size_t index = 0;
        while (index < N && names[index] != *name) ++index;
        if (index == N) {
            reader.skip_value();
            continue;
        }
        member(index);
        present[index] = true;
    }
    for (std::size_t index = 0; index < N; ++index) {
        if (required[index] && !present[index]) {
            reader.fail_at(start, "missing member \"" + std::string(names[index]) + "\" of " + std::string(what));
        }
    }
}

Vec2 read_point(Reader& reader) {
    static constexpr std::array<std::string_view, 2> kNames = {"x", "y"};
    static constexpr std::array<bool, 2> kRequired = {true, true};
    Vec2 point;
    read_members(reader, kNames, kRequired, "a point",
                 [&](std::size_t index) { (index == 0 ? point.x : point.y) = reader.read_double(); });
    return point;
}

void write_point(Writer& writer, Vec2 point) {
    writer.begin_object();
    writer.key("x");
    writer.number(point.x);
    writer.key("y");
    writer.number(point.y);
    writer.end_object();
}

template <class Read>
void read_list(Reader& reader, Read&& read) {
    reader.begin_array();
    while (reader.next_element()) read();
}

void read_four(Reader& reader, std::array<std::uint32_t, snakes::kMaxSeats>& values) {
    values = Codec<std::array<std::uint32_t, snakes::kMaxSeats>>::read(reader);
}

void write_four(Writer& writer, const std::array<std::uint32_t, snakes::kMaxSeats>& values) {
    writer.begin_array();
    for (std::uint32_t value : values) writer.unsigned_integer(value);
    writer.end_array();
}

enum GameMember : std::size_t {
    Humans,
    Count,
    Riders,
    Scores,
    Elapsed,
    Countdown,
    Finished,
    RoundWins,
    Recorded,
    Steps,
    Growth,
    NextGrowth,
    Accumulator,
    GameMembers
};
constexpr std::array<std::string_view, GameMembers> kGameNames = {
    "humans",     "count",    "riders", "scores", "elapsed",     "countdown",  "finished",
    "round_wins", "recorded", "steps",  "growth", "next_growth", "accumulator"};
constexpr std::array<bool, GameMembers> kGameRequired = {true,  true,  true, true, true, true, true,
                                                         false, false, true, true, true, true};

void read_game_member(Reader& reader, Game& game, std::size_t member) {
    switch (member) {
        case Humans:
            game.humans = reader.read_integer<std::uint64_t>();
            break;
        case Count:
            game.count = reader.read_integer<std::uint64_t>();
            break;
        case Riders:
            game.riders.clear();
            read_list(reader, [&] { game.riders.push_back(Codec<Rider>::read(reader)); });
            break;
        case Scores:
            read_four(reader, game.scores);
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
            read_four(reader, game.round_wins);
            break;
        case Recorded:
            game.recorded = reader.read_bool();
            break;
        case Steps:
            game.steps = reader.read_integer<std::uint64_t>();
            break;
        case Growth:
            game.growth = reader.read_integer<std::uint64_t>();
            break;
        case NextGrowth:
            game.next_growth = reader.read_double();
            break;
        case Accumulator:
            game.accumulator = reader.read_double();
            break;
        default:
            break;
    }
}

}  // namespace

Rider Codec<Rider>::read(Reader& reader) {
    static constexpr std::array<std::string_view, 4> kNames = {"pos", "angle", "alive", "body"};
    static constexpr std::array<bool, 4> kRequired = {true, true, true, true};
    Rider rider;
    read_members(reader, kNames, kRequired, "a rider", [&](std::size_t index) {
        switch (index) {
            case 0:
                rider.pos = read_point(reader);
                break;
            case 1:
                rider.angle = reader.read_double();
                break;
            case 2:
                rider.alive = reader.read_bool();
                break;
            default:
                rider.body.clear();
                read_list(reader, [&] { rider.body.push_back(read_point(reader)); });
                break;
        }
    });
    return rider;
}

void Codec<Rider>::write(Writer& writer, const Rider& rider) {
    writer.begin_object();
    writer.key("pos");
    write_point(writer, rider.pos);
    writer.key("angle");
    writer.number(rider.angle);
    writer.key("alive");
    writer.boolean(rider.alive);
    writer.key("body");
    writer.begin_array();
    for (const Vec2& point : rider.body) write_point(writer, point);
    writer.end_array();
    writer.end_object();
}

Game Codec<Game>::read(Reader& reader) {
    Game game;
    game.riders.clear();
    read_members(reader, kGameNames, kGameRequired, "a match",
                 [&](std::size_t member) { read_game_member(reader, game, member); });
    return game;
}

void Codec<Game>::write(Writer& writer, const Game& game) {
    writer.begin_object();
    writer.key(kGameNames[Humans]);
    writer.unsigned_integer(game.humans);
    writer.key(kGameNames[Count]);
    writer.unsigned_integer(game.count);
    writer.key(kGameNames[Riders]);
    writer.begin_array();
    for (const Rider& rider : game.riders) Codec<Rider>::write(writer, rider);
    writer.end_array();
    writer.key(kGameNames[Scores]);
    write_four(writer, game.scores);
    writer.key(kGameNames[Elapsed]);
    writer.number(game.elapsed);
    writer.key(kGameNames[Countdown]);
    writer.number(game.countdown);
    writer.key(kGameNames[Finished]);
    writer.boolean(game.finished);
    writer.key(kGameNames[RoundWins]);
    write_four(writer, game.round_wins);
    writer.key(kGameNames[Recorded]);
    writer.boolean(game.recorded);
    writer.key(kGameNames[Steps]);
    writer.unsigned_integer(game.steps);
    writer.key(kGameNames[Growth]);
    writer.unsigned_integer(game.growth);
    writer.key(kGameNames[NextGrowth]);
    writer.number(game.next_growth);
    writer.key(kGameNames[Accumulator]);
    writer.number(game.accumulator);
    writer.end_object();
}

}  // namespace qel_json
