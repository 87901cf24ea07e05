#include "minigolf/documents.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fixed_arrays.hpp"

namespace minigolf {

SavedMatch to_save(const Game& game) {
    SavedMatch saved{game};
    saved.game.drag.reset();
    return saved;
}

Game from_save(SavedMatch saved) {
    Game game = std::move(saved.game);
    // Only finiteness is checked on admission; the step loop must still see less than one step.
    double waiting = std::isfinite(game.accumulator) ? game.accumulator : 0.0;
    game.accumulator = std::clamp(waiting, 0.0, std::nextafter(kStep, 0.0));
    // Play keeps the newest positions of a shot only; a longer stored trail would be drawn whole,
    // and shifted along, at every frame of the roll.
    if (game.trail.size() > kTrailLength) game.trail.erase(game.trail.begin(), game.trail.end() - kTrailLength);
    return game;
}

}  // namespace minigolf

namespace qel_json {

using minigolf::SavedMatch;
using minigolf::Scores;

Scores Codec<Scores>::read(Reader& reader) {
    return {minigolf::detail::read_exactly<minigolf::kMaxPlayers, std::uint32_t>(
        reader, [&] { return reader.read_integer<std::uint32_t>(); })};
}

void Codec<Scores>::write(Writer& writer, const Scores& scores) {
    writer.begin_array();
    for (std::uint32_t score : scores.values) writer.unsigned_integer(score);
    writer.end_array();
}

SavedMatch Codec<SavedMatch>::read(Reader& reader) {
    Kind kind = reader.peek();
    if (kind != Kind::Object && kind != Kind::Array) reader.fail_expected("struct Game");
    return SavedMatch{Codec<minigolf::Game>::read(reader)};
}

void Codec<SavedMatch>::write(Writer& writer, const SavedMatch& saved) {
    Codec<minigolf::Game>::write(writer, saved.game);
}

}  // namespace qel_json
