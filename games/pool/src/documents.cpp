#include "pool/documents.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pool::stored {

// Four values, no more and no fewer, in a document.
template <class T>
struct FourValues {
    std::array<T, 4> values{};
};

}  // namespace pool::stored

template <class T>
struct qel_json::Codec<pool::stored::FourValues<T>> {
    static pool::stored::FourValues<T> read(Reader& reader) {
        pool::stored::FourValues<T> four;
        const std::size_t at = reader.value_offset();
        std::size_t count = 0;
        reader.begin_array();
        while (reader.next_element()) {
            if (count == four.values.size()) reader.fail_at(at, "expected exactly 4 values");
            four.values[count++] = Codec<T>::read(reader);
        }
        if (count != four.values.size()) reader.fail_at(at, "expected exactly 4 values");
        return four;
    }
    static void write(Writer& writer, const pool::stored::FourValues<T>& four) {
        writer.begin_array();
        for (const T& value : four.values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};

namespace pool {

namespace {

using stored::FourValues;

struct BallDocument {
    Vec2 pos;
    Vec2 velocity;
    bool pocketed = false;
    FourValues<double> orientation;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("pos", &BallDocument::pos),
                                qel_json::required("velocity", &BallDocument::velocity),
                                qel_json::required("pocketed", &BallDocument::pocketed),
                                qel_json::required("orientation", &BallDocument::orientation))
            .accept_array();
    }
};

struct GameDocument {
    std::uint64_t humans = 0;
    std::uint64_t count = 0;
    std::vector<Ball> balls;
    FourValues<std::uint32_t> scores;
    std::uint64_t turn = 0;
    double elapsed = 0;
    double countdown = 0;
    bool finished = false;
    FourValues<std::uint32_t> round_wins;
    bool recorded = false;
    bool moving = false;
    bool scratch = false;
    std::uint32_t shot_score = 0;
    double ai_wait = 0;
    std::optional<std::uint64_t> winner;
    bool black_early = false;
    double accumulator = 0;

    static constexpr auto json_record() {
        using D = GameDocument;
        return qel_json::record(
                   qel_json::required("humans", &D::humans), qel_json::required("count", &D::count),
                   qel_json::required("balls", &D::balls), qel_json::required("scores", &D::scores),
                   qel_json::required("turn", &D::turn), qel_json::required("elapsed", &D::elapsed),
                   qel_json::required("countdown", &D::countdown), qel_json::required("finished", &D::finished),
                   qel_json::defaulted("round_wins", &D::round_wins), qel_json::defaulted("recorded", &D::recorded),
                   qel_json::required("moving", &D::moving), qel_json::required("scratch", &D::scratch),
                   qel_json::required("shot_score", &D::shot_score), qel_json::required("ai_wait", &D::ai_wait),
                   qel_json::defaulted("winner", &D::winner), qel_json::required("black_early", &D::black_early),
                   qel_json::required("accumulator", &D::accumulator))
            .accept_array();
    }
};

}  // namespace

std::uint64_t humans_for(std::uint64_t home_count) { return home_count <= 1 ? 1 : 2; }

std::optional<Game> admitted(std::optional<Game> stored, std::uint64_t home_count) {
    if (!stored || !stored->is_valid() || stored->humans != humans_for(home_count)) return std::nullopt;
    stored->admit();
    return stored;
}

}  // namespace pool

pool::Ball qel_json::Codec<pool::Ball>::read(Reader& reader) {
    pool::BallDocument document = Codec<pool::BallDocument>::read(reader);
    return {document.pos, document.velocity, document.pocketed, document.orientation.values};
}

void qel_json::Codec<pool::Ball>::write(Writer& writer, const pool::Ball& ball) {
    Codec<pool::BallDocument>::write(writer, {ball.pos, ball.velocity, ball.pocketed, {ball.orientation}});
}

pool::Game qel_json::Codec<pool::Game>::read(Reader& reader) {
    pool::GameDocument d = Codec<pool::GameDocument>::read(reader);
    pool::Game game;
    game.humans = d.humans;
    game.count = d.count;
    game.balls = std::move(d.balls);
    game.scores = d.scores.values;
    game.turn = d.turn;
    game.elapsed = d.elapsed;
    game.countdown = d.countdown;
    game.finished = d.finished;
    game.round_wins = d.round_wins.values;
    game.recorded = d.recorded;
    game.moving = d.moving;
    game.scratch = d.scratch;
    game.shot_score = d.shot_score;
    game.ai_wait = d.ai_wait;
    game.winner = d.winner;
    game.black_early = d.black_early;
    game.accumulator = d.accumulator;
    return game;
}

void qel_json::Codec<pool::Game>::write(Writer& writer, const pool::Game& game) {
    const pool::GameDocument document{
        .humans = game.humans,
        .count = game.count,
        .balls = game.balls,
        .scores = {game.scores},
        .turn = game.turn,
        .elapsed = game.elapsed,
        .countdown = game.countdown,
        .finished = game.finished,
        .round_wins = {game.round_wins},
        .recorded = game.recorded,
        .moving = game.moving,
        .scratch = game.scratch,
        .shot_score = game.shot_score,
        .ai_wait = game.ai_wait,
        .winner = game.winner,
        .black_early = game.black_early,
        .accumulator = game.accumulator,
    };
    Codec<pool::GameDocument>::write(writer, document);
}
