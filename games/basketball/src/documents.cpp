#include "basketball/documents.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qel_json {

namespace {

using basketball::Ball;
using basketball::Game;
using basketball::V3;

// Reads an object of the members `names` in any order (unknown ones skipped, each required) or an
// array of exactly those members in order; `member(index)` reads one value.
template <std::size_t N, class ReadMember>
void read_members(Reader& reader, const std::array<std::string_view, N>& names, std::string_view what,
                  ReadMember member) {
    const std::size_t start = reader.value_offset();
    const std::string length_error =
        "expected struct " + std::string(what) + " with " + std::to_string(N) + " elements";
    if (reader.peek() == Kind::Array) {
        reader.begin_array();
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == N) reader.fail_at(start, length_error);
            member(index++);
        }
        if (index != N) reader.fail_at(start, length_error);
        return;
    }
    std::array<bool, N> seen{};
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
    for (std::size_t index = 0; index < N; ++index) {
        if (!seen[index]) reader.fail_at(start, "missing member \"" + std::string(names[index]) + "\"");
    }
}

void read_four(Reader& reader, std::array<std::uint32_t, 4>& values) {
    values = Codec<std::array<std::uint32_t, 4>>::read(reader);
}

void write_four(Writer& writer, const std::array<std::uint32_t, 4>& values) {
    writer.begin_array();
    for (std::uint32_t value : values) writer.unsigned_integer(value);
    writer.end_array();
}

constexpr std::array<std::string_view, 3> kV3Names = {"x", "y", "z"};
constexpr std::array<std::string_view, 7> kBallNames = {"p", "v", "age", "spin", "scored", "below", "fade"};
constexpr std::array<std::string_view, 22> kGameNames = {
    "difficulty", "humans",   "count",      "turn",      "scores",     "round_wins", "recorded",  "remaining",
    "running",    "finished", "elapsed",    "countdown", "balls",      "ready_x",    "ready_age", "net_age",
    "rim_age",    "rotation", "transition", "end_wait",  "shot_index", "accumulator"};

}  // namespace

V3 Codec<V3>::read(Reader& reader) {
    V3 value;
    double* members[] = {&value.x, &value.y, &value.z};
    read_members(reader, kV3Names, "V3", [&](std::size_t index) { *members[index] = reader.read_double(); });
    return value;
}

void Codec<V3>::write(Writer& writer, const V3& value) {
    writer.begin_object();
    writer.key("x");
    writer.number(value.x);
    writer.key("y");
    writer.number(value.y);
    writer.key("z");
    writer.number(value.z);
    writer.end_object();
}

Ball Codec<Ball>::read(Reader& reader) {
    Ball ball;
    read_members(reader, kBallNames, "Ball", [&](std::size_t index) {
        switch (index) {
            case 0:
                ball.p = Codec<V3>::read(reader);
                break;
            case 1:
                ball.v = Codec<V3>::read(reader);
                break;
            case 2:
                ball.age = reader.read_double();
                break;
            case 3:
                ball.spin = reader.read_double();
                break;
            case 4:
                ball.scored = reader.read_bool();
                break;
            case 5:
                ball.below = reader.read_bool();
                break;
            default:
                ball.fade = reader.read_double();
                break;
        }
    });
    return ball;
}

void Codec<Ball>::write(Writer& writer, const Ball& ball) {
    writer.begin_object();
    writer.key("p");
    Codec<V3>::write(writer, ball.p);
    writer.key("v");
    Codec<V3>::write(writer, ball.v);
    writer.key("age");
    writer.number(ball.age);
    writer.key("spin");
    writer.number(ball.spin);
    writer.key("scored");
    writer.boolean(ball.scored);
    writer.key("below");
    writer.boolean(ball.below);
    writer.key("fade");
    writer.number(ball.fade);
    writer.end_object();
}

Game Codec<Game>::read(Reader& reader) {
    Game game;
    double* numbers[] = {&game.remaining,  &game.elapsed,  &game.countdown,  &game.ready_x,
                         &game.ready_age,  &game.net_age,  &game.rim_age,    &game.rotation,
                         &game.transition, &game.end_wait, &game.accumulator};
    read_members(reader, kGameNames, "Game", [&](std::size_t index) {
        switch (index) {
            case 0:
                game.difficulty = Codec<basketball::Difficulty>::read(reader);
                break;
            case 1:
                game.humans = reader.read_integer<std::uint64_t>();
                break;
            case 2:
                game.count = reader.read_integer<std::uint64_t>();
                break;
            case 3:
                game.turn = reader.read_integer<std::uint64_t>();
                break;
            case 4:
                read_four(reader, game.scores);
                break;
            case 5:
                read_four(reader, game.round_wins);
                break;
            case 6:
                game.recorded = reader.read_bool();
                break;
            case 7:
                *numbers[0] = reader.read_double();
                break;
            case 8:
                game.running = reader.read_bool();
                break;
            case 9:
                game.finished = reader.read_bool();
                break;
            case 10:
                *numbers[1] = reader.read_double();
                break;
            case 11:
                *numbers[2] = reader.read_double();
                break;
            case 12:
                game.balls = Codec<std::vector<Ball>>::read(reader);
                break;
            case 20:
                game.shot_index = reader.read_integer<std::uint32_t>();
                break;
            case 21:
                *numbers[10] = reader.read_double();
                break;
            // ready_x to end_wait.
            default:
                *numbers[index - 10] = reader.read_double();
                break;
        }
    });
    return game;
}

void Codec<Game>::write(Writer& writer, const Game& game) {
    writer.begin_object();
    writer.key(kGameNames[0]);
    Codec<basketball::Difficulty>::write(writer, game.difficulty);
    writer.key(kGameNames[1]);
    writer.unsigned_integer(game.humans);
    writer.key(kGameNames[2]);
    writer.unsigned_integer(game.count);
    writer.key(kGameNames[3]);
    writer.unsigned_integer(game.turn);
    writer.key(kGameNames[4]);
    write_four(writer, game.scores);
    writer.key(kGameNames[5]);
    write_four(writer, game.round_wins);
    writer.key(kGameNames[6]);
    writer.boolean(game.recorded);
    writer.key(kGameNames[7]);
    writer.number(game.remaining);
    writer.key(kGameNames[8]);
    writer.boolean(game.running);
    writer.key(kGameNames[9]);
    writer.boolean(game.finished);
    writer.key(kGameNames[10]);
    writer.number(game.elapsed);
    writer.key(kGameNames[11]);
    writer.number(game.countdown);
    writer.key(kGameNames[12]);
    Codec<std::vector<Ball>>::write(writer, game.balls);
    const double tail[] = {game.ready_x,  game.ready_age,  game.net_age, game.rim_age,
                           game.rotation, game.transition, game.end_wait};
    for (std::size_t i = 0; i < std::size(tail); ++i) {
        writer.key(kGameNames[13 + i]);
        writer.number(tail[i]);
    }
    writer.key(kGameNames[20]);
    writer.unsigned_integer(game.shot_index);
    writer.key(kGameNames[21]);
    writer.number(game.accumulator);
    writer.end_object();
}

}  // namespace qel_json
