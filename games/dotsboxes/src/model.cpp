#include "dotsboxes/model.hpp"

#include <algorithm>

namespace dotsboxes {

Game Game::create(std::uint32_t players, std::uint64_t seed) {
    Game game;
    std::uint32_t asked = std::min(players, kMaxPlayers);
    game.humans = players == 0 ? 1 : asked;
    game.count = std::max(2u, asked);
    game.turn = 0;
    game.edges.fill(kFree);
    game.boxes.fill(kFree);
    game.scores.fill(0);
    game.delay = kTurnDelay;
    game.last = std::nullopt;
    game.pulse = kPulseLimit;
    game.finished = false;
    game.seed = seed;
    return game;
}

std::uint32_t Game::drawn_sides(std::uint32_t box) const {
    std::uint32_t drawn = 0;
    for (std::uint32_t side : box_sides(box)) drawn += edges[side] != kFree ? 1 : 0;
    return drawn;
}

std::uint32_t Game::closes(std::uint32_t edge) const {
    EdgeBoxes beside = edge_boxes(edge);
    std::uint32_t closed = 0;
    for (std::uint32_t i = 0; i < beside.count; ++i) closed += drawn_sides(beside.box[i]) == 3 ? 1 : 0;
    return closed;
}

std::optional<std::uint32_t> Game::play_edge(std::uint32_t edge) {
    if (edge >= kEdges || finished || delay > 0 || edges[edge] != kFree) return std::nullopt;
    auto mover = static_cast<std::int8_t>(turn);
    edges[edge] = mover;
    last = edge;
    pulse = 0;
    std::uint32_t closed = 0;
    bool any_free = false;
    for (std::uint32_t box = 0; box < kBoxes; ++box) {
        if (boxes[box] != kFree) continue;
        if (drawn_sides(box) == 4) {
            boxes[box] = mover;
            ++closed;
        } else {
            any_free = true;
        }
    }
    if (turn < kMaxPlayers) scores[turn] += closed;
    finished = !any_free;
    if (closed > 0) {
        delay = kBoxDelay;
    } else {
        turn = (turn + 1) % std::max(count, 1u);
        delay = kTurnDelay;
    }
    return closed;
}

std::vector<Cue> Game::tick(double dt) {
    // The screen passes elapsed time; anything else must not poison the clocks.
    if (!(dt >= 0)) dt = 0;
    delay = std::max(delay - dt, 0.0);
    pulse = std::min(pulse + dt, kPulseLimit);
    if (delay != 0 || !computer_to_move() || finished) return {};
    std::optional<std::uint32_t> edge = computer_edge();
    if (!edge) return {};
    std::optional<std::uint32_t> closed = play_edge(*edge);
    if (!closed) return {};
    return {Cue{*closed > 0 ? kBoxCue : kLineCue, 0}};
}

bool Game::wants_frames() const { return finished || delay > 0 || (last && pulse < kBoxGrowth) || computer_to_move(); }

std::optional<std::uint32_t> Game::computer_edge() {
    std::uint32_t best_closing = kEdges;
    std::uint32_t best_k = 0;
    std::vector<std::uint32_t> third_side;
    std::vector<std::uint32_t> safe;
    for (std::uint32_t edge = 0; edge < kEdges; ++edge) {
        if (edges[edge] != kFree) continue;
        EdgeBoxes beside = edge_boxes(edge);
        std::uint32_t k = 0;
        bool gives_third = false;
        for (std::uint32_t i = 0; i < beside.count; ++i) {
            std::uint32_t drawn = drawn_sides(beside.box[i]);
            k += drawn == 3 ? 1 : 0;
            gives_third = gives_third || drawn == 2;
        }
        if (k > 0) {
            // Strictly more boxes beat a lower edge; equals keep the lowest.
            if (k > best_k) {
                best_k = k;
                best_closing = edge;
            }
        } else if (gives_third) {
            third_side.push_back(edge);
        } else {
            safe.push_back(edge);
        }
    }
    if (best_k > 0) return best_closing;
    if (!safe.empty()) {
        seed = xorshift(seed);
        return safe[seed % safe.size()];
    }
    if (third_side.empty()) return std::nullopt;
    std::uint32_t first = third_side.front();
    std::vector<std::uint32_t> rest(third_side.begin() + 1, third_side.end());
    return least_giveaway(rest, {giveaway(first), first}).second;
}

std::uint32_t Game::giveaway(std::uint32_t edge) const {
    Game copy = *this;
    copy.delay = 0;
    copy.play_edge(edge);
    std::uint32_t given = 0;
    for (;;) {
        std::optional<std::uint32_t> take;
        for (std::uint32_t candidate = 0; candidate < kEdges && !take; ++candidate) {
            if (copy.edges[candidate] != kFree) continue;
            EdgeBoxes beside = edge_boxes(candidate);
            for (std::uint32_t i = 0; i < beside.count; ++i) {
                std::uint32_t box = beside.box[i];
                if (copy.boxes[box] == kFree && copy.drawn_sides(box) == 3) {
                    take = candidate;
                    break;
                }
            }
        }
        if (!take) break;
        copy.delay = 0;
        given += copy.play_edge(*take).value_or(0);
    }
    return given;
}

std::pair<std::uint32_t, std::uint32_t> Game::least_giveaway(const std::vector<std::uint32_t>& rest,
                                                             std::pair<std::uint32_t, std::uint32_t> first) const {
    std::pair<std::uint32_t, std::uint32_t> best = first;
    for (std::uint32_t edge : rest) {
        std::uint32_t given = giveaway(edge);
        if (given < best.first) best = {given, edge};
    }
    return best;
}

std::vector<std::uint32_t> winners(const Game& game) {
    std::uint32_t players = std::min(game.count, kMaxPlayers);
    std::uint32_t best = 0;
    for (std::uint32_t p = 0; p < players; ++p) best = std::max(best, game.scores[p]);
    std::vector<std::uint32_t> result;
    for (std::uint32_t p = 0; p < players; ++p) {
        if (game.scores[p] == best) result.push_back(p);
    }
    return result;
}

}  // namespace dotsboxes
