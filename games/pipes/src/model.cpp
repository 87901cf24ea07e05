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

    // Each queued tile carries its column, so the east and west edges need no division; north and
    // south are plain bounds. Every tile is queued at most once, so a buffer of n serves: on the
    // stack for the boards the game plays, on the heap for anything larger.
    struct Queued {
        std::uint64_t tile;
        std::uint64_t column;
    };
    constexpr std::size_t kInline = 81;
    std::array<Queued, kInline> inline_queue;
    std::vector<Queued> heap_queue;
    if (n > kInline) heap_queue.resize(n);
    Queued* queue = n > kInline ? heap_queue.data() : inline_queue.data();
    std::size_t back = 0;
    flood.distance[source] = 0;
    queue[back++] = {source, source % size};
    for (std::size_t front = 0; front < back; ++front) {
        const auto [i, column] = queue[front];
        const std::optional<std::uint32_t> here = flood.distance[i];
        if (!here) qel::panic("a tile is queued only once its distance is set");
        ++flood.reached;
        const std::uint8_t mask = tiles[i];
        auto visit = [&](std::uint64_t j, std::uint64_t j_column, Direction d) {
            if ((tiles[j] & port_bit(opposite(d))) == 0 || flood.distance[j]) return;
            flood.distance[j] = *here + 1;
            queue[back++] = {j, j_column};
        };
        if ((mask & 1U) != 0 && i >= size) visit(i - size, column, Direction::North);
        if ((mask & 2U) != 0 && column + 1 < size) visit(i + 1, column + 1, Direction::East);
        if ((mask & 4U) != 0 && i + size < n) visit(i + size, column, Direction::South);
        if ((mask & 8U) != 0 && column != 0) visit(i - 1, column - 1, Direction::West);
    }

    // Open ends over every tile, connected or not. A port facing a neighbour that has the facing
    // port is a joint; any other port is open.
    for (std::uint64_t i = 0, column = 0; i < n; ++i, column = column + 1 == size ? 0 : column + 1) {
        const std::uint8_t mask = tiles[i];
        if ((mask & 1U) != 0 && (i < size || (tiles[i - size] & 4U) == 0)) ++flood.open_ends;
        if ((mask & 2U) != 0 && (column + 1 >= size || (tiles[i + 1] & 8U) == 0)) ++flood.open_ends;
        if ((mask & 4U) != 0 && (i + size >= n || (tiles[i + size] & 1U) == 0)) ++flood.open_ends;
        if ((mask & 8U) != 0 && (column == 0 || (tiles[i - 1] & 2U) == 0)) ++flood.open_ends;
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

namespace {

// The candidates of a tile whose column is known, over visited flags of any kind.
template <class Visited>
Candidates candidates_at(std::uint64_t size, std::uint64_t n, std::uint64_t tile, std::uint64_t column,
                         const Visited& visited) {
    Candidates candidates;
    auto offer = [&](Direction d, std::uint64_t j) {
        if (!visited[j]) candidates.entries[candidates.count++] = {d, j};
    };
    if (tile >= size) offer(Direction::North, tile - size);
    if (column + 1 < size) offer(Direction::East, tile + 1);
    if (tile + size < n) offer(Direction::South, tile + size);
    if (column != 0) offer(Direction::West, tile - 1);
    return candidates;
}

// Position (value mod count) for the one to four candidates a tile can have, without a division
// where a mask does the same.
std::size_t pick(std::uint64_t value, std::size_t count) {
    switch (count) {
        case 1:
            return 0;
        case 2:
            return value & 1U;
        case 4:
            return value & 3U;
        default:
            return static_cast<std::size_t>(value % count);
    }
}

}  // namespace

Candidates unvisited_neighbours(std::uint64_t size, std::uint64_t tile, const std::vector<bool>& visited) {
    if (size == 0) return {};
    return candidates_at(size, visited.size(), tile, tile % size, visited);
}

std::vector<std::uint8_t> generate_network(std::uint64_t size, std::uint64_t seed) {
    const std::uint64_t n = size * size;
    std::vector<std::uint8_t> masks(n, 0);
    if (n == 0) return masks;
    std::vector<std::uint8_t> visited(n, 0);
    // The stack holds each tile with its column, so the walk never divides to find an edge.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> stack;
    stack.reserve(n);
    const std::uint64_t source = n / 2;
    visited[source] = 1;
    stack.emplace_back(source, source % size);
    XorShift stream{network_stream_start(seed)};
    while (!stack.empty()) {
        const auto [c, column] = stack.back();
        const Candidates candidates = candidates_at(size, n, c, column, visited);
        if (candidates.count == 0) {
            stack.pop_back();
            continue;
        }
        const auto [d, j] = candidates.entries[pick(stream.next(), candidates.count)];
        masks[c] = static_cast<std::uint8_t>(masks[c] | port_bit(d));
        masks[j] = static_cast<std::uint8_t>(masks[j] | port_bit(opposite(d)));
        visited[j] = 1;
        const std::uint64_t j_column = d == Direction::East ? column + 1 : d == Direction::West ? column - 1 : column;
        stack.emplace_back(j, j_column);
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
