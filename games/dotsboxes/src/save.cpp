#include "dotsboxes/save.hpp"

#include <algorithm>
#include <cmath>

namespace dotsboxes {

bool is_valid(const SavedMatch& saved) {
    if (saved.humans < 1 || saved.humans > kMaxPlayers) return false;
    if (saved.count != std::max<std::uint64_t>(2, saved.humans)) return false;
    if (saved.turn >= saved.count) return false;
    if (saved.edges.size() != kEdges || saved.boxes.size() != kBoxes) return false;
    auto owner_ok = [&](std::int8_t owner) {
        return owner >= kFree && static_cast<std::int64_t>(owner) < static_cast<std::int64_t>(saved.count);
    };
    if (!std::all_of(saved.edges.begin(), saved.edges.end(), owner_ok)) return false;
    if (!std::all_of(saved.boxes.begin(), saved.boxes.end(), owner_ok)) return false;
    if (!std::isfinite(saved.delay) || !std::isfinite(saved.pulse)) return false;
    std::uint64_t total = 0;
    for (std::uint32_t score : saved.scores.values) total += score;
    if (total > kBoxes) return false;

    // The record's own invariants, which the moves keep and a damaged or hand-made save may not.
    if (saved.delay < 0 || saved.delay > kTurnDelay) return false;
    if (saved.pulse < 0 || saved.pulse > kPulseLimit) return false;
    std::array<std::uint32_t, kMaxPlayers> owned{};
    bool any_free = false;
    for (std::uint32_t box = 0; box < kBoxes; ++box) {
        bool closed = true;
        for (std::uint32_t side : box_sides(box)) closed = closed && saved.edges[side] != kFree;
        std::int8_t owner = saved.boxes[box];
        if (closed != (owner != kFree)) return false;
        if (owner == kFree) {
            any_free = true;
        } else {
            ++owned[static_cast<std::size_t>(owner)];
        }
    }
    if (owned != saved.scores.values) return false;
    return saved.finished == !any_free;
}

SavedMatch to_save(const Game& game) {
    SavedMatch saved;
    saved.humans = game.humans;
    saved.count = game.count;
    saved.turn = game.turn;
    saved.edges.assign(game.edges.begin(), game.edges.end());
    saved.boxes.assign(game.boxes.begin(), game.boxes.end());
    saved.scores.values = game.scores;
    saved.delay = game.delay;
    if (game.last) saved.last = *game.last;
    saved.pulse = game.pulse;
    saved.finished = game.finished;
    saved.seed = game.seed;
    return saved;
}

Game from_save(const SavedMatch& saved) {
    Game game =
        Game::create(static_cast<std::uint32_t>(std::min<std::uint64_t>(saved.humans, kMaxPlayers)), saved.seed);
    game.count = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(saved.count, 2, kMaxPlayers));
    game.turn = static_cast<std::uint32_t>(std::min<std::uint64_t>(saved.turn, game.count - 1));
    std::copy_n(saved.edges.begin(), std::min<std::size_t>(saved.edges.size(), kEdges), game.edges.begin());
    std::copy_n(saved.boxes.begin(), std::min<std::size_t>(saved.boxes.size(), kBoxes), game.boxes.begin());
    game.scores = saved.scores.values;
    game.delay = saved.delay;
    // An edge number past the board marks no line; the drawing would never find it anyway.
    if (saved.last && *saved.last < kEdges) game.last = static_cast<std::uint32_t>(*saved.last);
    game.pulse = saved.pulse;
    game.finished = saved.finished;
    return game;
}

}  // namespace dotsboxes

namespace qel_json {

using dotsboxes::SavedScores;

SavedScores Codec<SavedScores>::read(Reader& reader) {
    SavedScores scores;
    read_exactly(reader, scores.values.size(),
                 [&](std::size_t i) { scores.values[i] = reader.read_integer<std::uint32_t>(); });
    return scores;
}

void Codec<SavedScores>::write(Writer& writer, const SavedScores& scores) {
    writer.begin_array();
    for (std::uint32_t score : scores.values) writer.unsigned_integer(score);
    writer.end_array();
}

}  // namespace qel_json
