#include "buttonsoccer/documents.hpp"

#include <string>

namespace buttonsoccer {

std::optional<Game> playable(const Game& stored, std::uint64_t humans) {
    if (!stored.is_valid() || stored.humans != humans) return std::nullopt;
    return admitted(stored);
}

}  // namespace buttonsoccer

namespace qel_json {

using buttonsoccer::Formation;
using buttonsoccer::Scores;
using buttonsoccer::TrailPoint;

Scores Codec<Scores>::read(Reader& reader) {
    Scores scores;
    read_exactly(reader, scores.goals.size(),
                 [&](std::size_t i) { scores.goals[i] = reader.read_integer<std::uint32_t>(); });
    return scores;
}

void Codec<Scores>::write(Writer& writer, const Scores& scores) {
    writer.begin_array();
    for (std::uint32_t goals : scores.goals) writer.unsigned_integer(goals);
    writer.end_array();
}

Formation Codec<Formation>::read(Reader& reader) {
    Formation formation;
    read_exactly(reader, formation.points.size(), [&](std::size_t i) {
        gamekit::Vec2& point = formation.points[i];
        read_exactly(reader, 2, [&](std::size_t axis) { (axis == 0 ? point.x : point.y) = reader.read_double(); });
    });
    return formation;
}

void Codec<Formation>::write(Writer& writer, const Formation& formation) {
    writer.begin_array();
    for (gamekit::Vec2 point : formation.points) {
        writer.begin_array();
        writer.number(point.x);
        writer.number(point.y);
        writer.end_array();
    }
    writer.end_array();
}

TrailPoint Codec<TrailPoint>::read(Reader& reader) {
    TrailPoint point;
    read_exactly(reader, 2, [&](std::size_t i) {
        if (i == 0) {
            point.p = Codec<gamekit::Vec2>::read(reader);
        } else {
            point.age = reader.read_double();
        }
    });
    return point;
}

void Codec<TrailPoint>::write(Writer& writer, const TrailPoint& point) {
    writer.begin_array();
    Codec<gamekit::Vec2>::write(writer, point.p);
    writer.number(point.age);
    writer.end_array();
}

}  // namespace qel_json
