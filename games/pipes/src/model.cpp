#include "pipes/model.hpp"

#include <algorithm>
#include <limits>

#include "pipes/documents.hpp"
#include "qel/panic.hpp"

namespace pipes {

std::optional<std::size_t> size_index(std::uint64_t size) {
    for (std::size_t i = 0; i < SIZES.size(); ++i) {
        if (SIZES[i] == size) return i;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> neighbour(std::uint64_t size, std::uint64_t tile, Direction d) {
    switch (d) {
        case Direction::North:
            if (tile >= size) return tile - size;
            break;
        case Direction::East:
            if (tile % size + 1 < size) return tile + 1;
            break;
        case Direction::South:
            if (tile / size + 1 < size) return tile + size;
            break;
        case Direction::West:
            if (tile % size != 0) return tile - 1;
            break;
    }
    return std::nullopt;
}

std::uint32_t Flood::max_distance() const {
    std::uint32_t largest = 0;
    for (const auto& d : distance) {
        if (d) largest = std::max(largest, *d);
    }
    return largest;
}

Flood flood_of(const std::vector<std::uint8_t>& tiles, std::uint64_t size) {
    Flood flood;
    const std::uint64_t n = tiles.size();
    flood.distance.assign(n, std::nullopt);
    if (n == 0 || size == 0) return flood;
    const std::uint64_t source = n / 2;

    // The queue never holds more than every tile once, so a vector with a read position serves.
    std::vector<std::uint64_t> queue;
    queue.reserve(n);
    flood.distance[source] = 0;
    queue.push_back(source);
    for (std::size_t front = 0; front < queue.size(); ++front) {
        const std::uint64_t i = queue[front];
        const std::optional<std::uint32_t> here = flood.distance[i];
        if (!here) qel::panic("a tile is queued only once its distance is set");
        ++flood.reached;
        for (Direction d : kDirections) {
            if ((tiles[i] & port_bit(d)) == 0) continue;
            std::optional<std::uint64_t> j = neighbour(size, i, d);
            if (!j || (tiles[*j] & port_bit(opposite(d))) == 0 || flood.distance[*j]) continue;
            flood.distance[*j] = *here + 1;
            queue.push_back(*j);
        }
    }

    for (std::uint64_t i = 0; i < n; ++i) {
        for (Direction d : kDirections) {
            if ((tiles[i] & port_bit(d)) == 0) continue;
            std::optional<std::uint64_t> j = neighbour(size, i, d);
            if (!j || (tiles[*j] & port_bit(opposite(d))) == 0) ++flood.open_ends;
        }
    }
    return flood;
}

bool is_rotation_of(std::uint8_t tile, std::uint8_t network) {
    std::uint8_t turned = network;
    for (int turns = 0; turns < 4; ++turns) {
        if (turned == tile) return true;
        turned = rotate_cw(turned);
    }
    return false;
}

Flood Board::flood() const { return flood_of(tiles, size); }

namespace {

void check_locks(const Board& board) {
    if (board.locked.size() < board.tiles.size()) qel::panic("a board has a lock flag for every tile");
}

}  // namespace

bool Board::rotate(std::uint64_t tile) {
    if (tile >= tiles.size()) return false;
    check_locks(*this);
    if (locked[tile]) return false;
    if (flood().is_solved()) return false;
    const std::uint8_t turned = rotate_cw(tiles[tile]);
    if (turned == tiles[tile]) return false;
    tiles[tile] = turned;
    if (moves != std::numeric_limits<std::uint32_t>::max()) ++moves;
    return true;
}

bool Board::toggle_lock(std::uint64_t tile) {
    if (tile >= tiles.size()) return false;
    check_locks(*this);
    if (flood().is_solved()) return false;
    locked[tile] = !locked[tile];
    return true;
}

Candidates unvisited_neighbours(std::uint64_t size, std::uint64_t tile, const std::vector<bool>& visited) {
    Candidates candidates;
    for (Direction d : kDirections) {
        std::optional<std::uint64_t> j = neighbour(size, tile, d);
        if (j && !visited[*j]) candidates.entries[candidates.count++] = {d, *j};
    }
    return candidates;
}

std::vector<std::uint8_t> generate_network(std::uint64_t size, std::uint64_t seed) {
    const std::uint64_t n = size * size;
    std::vector<std::uint8_t> masks(n, 0);
    if (n == 0) return masks;
    std::vector<bool> visited(n, false);
    std::vector<std::uint64_t> stack;
    stack.reserve(n);
    const std::uint64_t source = n / 2;
    visited[source] = true;
    stack.push_back(source);
    XorShift stream{network_stream_start(seed)};
    while (!stack.empty()) {
        const std::uint64_t c = stack.back();
        Candidates candidates = unvisited_neighbours(size, c, visited);
        if (candidates.count == 0) {
            stack.pop_back();
            continue;
        }
        const auto [d, j] = candidates.entries[stream.next() % candidates.count];
        masks[c] = static_cast<std::uint8_t>(masks[c] | port_bit(d));
        masks[j] = static_cast<std::uint8_t>(masks[j] | port_bit(opposite(d)));
        visited[j] = true;
        stack.push_back(j);
    }
    return masks;
}

Board Board::create(std::uint64_t size, std::uint64_t seed) {
    if (!size_index(size)) qel::panic("assertion failed: SIZES.contains(&size)");
    Board board;
    board.tiles = generate_network(size, seed);
    XorShift stream{scramble_stream_start(seed)};
    for (std::uint8_t& tile : board.tiles) {
        const std::uint64_t turns = stream.next() & 3U;
        for (std::uint64_t t = 0; t < turns; ++t) tile = rotate_cw(tile);
    }
    board.locked.assign(board.tiles.size(), false);
    board.size = size;
    board.seed = seed;
    board.moves = 0;
    if (board.flood().is_solved()) {
        // A scramble that lands on the solution is undone by one uncounted turn; one tile out of a
        // solved network always leaves an open end.
        auto first = std::ranges::find_if(board.tiles, [](std::uint8_t mask) { return mask != 15; });
        if (first != board.tiles.end()) *first = rotate_cw(*first);
    }
    return board;
}

std::optional<Board> Board::from_save(const SaveState& save) {
    if (!size_index(save.size)) return std::nullopt;
    if (save.tiles.size() != save.size * save.size) return std::nullopt;
    if (save.locked.size() != save.tiles.size()) return std::nullopt;
    const std::vector<std::uint8_t> network = generate_network(save.size, save.seed);
    for (std::size_t i = 0; i < network.size(); ++i) {
        if (!is_rotation_of(save.tiles[i], network[i])) return std::nullopt;
    }
    return Board{.tiles = save.tiles, .locked = save.locked, .size = save.size, .seed = save.seed, .moves = save.moves};
}

SaveState Board::to_save() const {
    return SaveState{.size = size, .seed = seed, .tiles = tiles, .locked = locked, .moves = moves};
}

}  // namespace pipes
