#pragma once
// The Pipes board and its rules: square tiles carrying pipe ends ("ports") on some of their four
// sides, the quarter turn the player gives one tile, the lock that keeps a tile from turning, and
// the breadth-first flood from the source tile in the centre that tells which tiles are connected
// and whether the puzzle is solved. Also the generator: a spanning tree of the grid grown from the
// source by a randomised depth-first walk, then scrambled tile by tile. Plain values and pure
// functions: no drawing, no storage, no clock.
//
// Tiles are numbered row by row from the top: tile = row × size + column. A port mask has bit 1 for
// north (up), 2 east, 4 south, 8 west; every loop over the directions runs in that order.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gamekit/random.hpp"

namespace pipes {

enum class Direction : std::uint8_t { North = 0, East = 1, South = 2, West = 3 };

inline constexpr std::array<Direction, 4> kDirections = {Direction::North, Direction::East, Direction::South,
                                                         Direction::West};
// The port bit of each direction, by its index.
inline constexpr std::array<std::uint8_t, 4> PORT_BITS = {1, 2, 4, 8};

// The board sizes the game offers, in this order; the records keep one entry per size in it.
inline constexpr std::array<std::uint64_t, 3> SIZES = {5, 7, 9};

constexpr std::uint8_t port_bit(Direction d) { return PORT_BITS[static_cast<std::size_t>(d)]; }
// North and south, east and west.
constexpr Direction opposite(Direction d) { return static_cast<Direction>(static_cast<std::uint8_t>(d) ^ 2U); }

// The mask turned a quarter turn clockwise: north becomes east, east south, south west, west north.
// 0 and 15 stay as they are.
constexpr std::uint8_t rotate_cw(std::uint8_t mask) {
    return static_cast<std::uint8_t>(((mask << 1U) | (mask >> 3U)) & 15U);
}

// The position of `size` in `SIZES`, or none for a size the game does not offer.
std::optional<std::size_t> size_index(std::uint64_t size);

// The index of the source tile: the centre of the (odd-sized) board.
constexpr std::uint64_t source_tile(std::uint64_t size) { return size * size / 2; }

// The neighbour of `tile` in direction `d` on a board of `size`, or none past the edge.
std::optional<std::uint64_t> neighbour(std::uint64_t size, std::uint64_t tile, Direction d);

// The 64-bit xorshift generator (shifts 13 left, 7 right, 17 left); the new state is the output.
// A nonzero state never becomes zero.
struct XorShift {
    std::uint64_t state = 1;

    std::uint64_t next() { return gamekit::random::draw(state); }
};

// The two streams of a puzzle seed. Both ignore bit 0 of the seed.
constexpr std::uint64_t network_stream_start(std::uint64_t seed) { return seed | 1U; }
constexpr std::uint64_t scramble_stream_start(std::uint64_t seed) {
    return (seed & ~std::uint64_t{1}) ^ 0x9e3779b97f4a7c15ULL;
}

// The result of a flood from the source tile. Computed on demand, never stored.
struct Flood {
    // Steps from the source along connected pipes; none where the flood did not reach.
    std::vector<std::optional<std::uint32_t>> distance;
    // Tiles reached, the source included (so at least 1).
    std::uint64_t reached = 0;
    // Ports over the whole board that point off the board or at a neighbour without the facing port.
    std::uint64_t open_ends = 0;

    // The game's one solved test: every tile reached and no open end.
    bool is_solved() const { return reached == distance.size() && open_ends == 0; }
    // The largest distance on the board (0 when nothing is reached).
    std::uint32_t max_distance() const;

    friend bool operator==(const Flood&, const Flood&) = default;
};

struct SaveState;

// The live puzzle; its fields are those of the stored document.
struct Board {
    // One port mask per tile, row-major.
    std::vector<std::uint8_t> tiles;
    // One flag per tile: true when the tile is locked.
    std::vector<bool> locked;
    // Tiles per side, one of `SIZES`.
    std::uint64_t size = 0;
    // The seed the puzzle was generated from, kept so it can be rebuilt.
    std::uint64_t seed = 0;
    // Quarter turns the player made; saturates instead of wrapping.
    std::uint32_t moves = 0;

    // A scrambled puzzle for a size of `SIZES` (any other size panics with "assertion failed:
    // SIZES.contains(&size)"): no tile locked, no move made, never solved.
    static Board create(std::uint64_t size, std::uint64_t seed);
    // The stored puzzle, or none when its size is not one of `SIZES`, its arrays are of another
    // length, or a tile is not a rotation of the network tile its size and seed regenerate.
    static std::optional<Board> from_save(const SaveState& save);
    SaveState to_save() const;

    std::uint64_t tile_count() const { return tiles.size(); }

    // Breadth-first from the source tile; only reads the board.
    Flood flood() const;

    // Turns the tile a quarter turn clockwise and counts the move. Refused (false, nothing changes),
    // in this order: an index off the board, a locked tile, a solved board, a turn that changes
    // nothing (masks 0 and 15).
    bool rotate(std::uint64_t tile);
    // Flips the tile's lock. Refused for an index off the board or on a solved board. Not a move.
    bool toggle_lock(std::uint64_t tile);

    friend bool operator==(const Board&, const Board&) = default;
};

// The in-board neighbours of `tile` not yet visited, as (direction, neighbour) pairs in direction
// order.
struct Candidates {
    std::array<std::pair<Direction, std::uint64_t>, 4> entries{};
    std::size_t count = 0;

    const std::pair<Direction, std::uint64_t>* begin() const { return entries.data(); }
    const std::pair<Direction, std::uint64_t>* end() const { return entries.data() + count; }
    std::size_t size() const { return count; }
};
Candidates unvisited_neighbours(std::uint64_t size, std::uint64_t tile, const std::vector<bool>& visited);

// The solved network of a size and seed: a spanning tree of the grid rooted at the source tile,
// every tile with 1 to 4 ports. Any size of at least 1 is grown; only `SIZES` are ever played.
std::vector<std::uint8_t> generate_network(std::uint64_t size, std::uint64_t seed);

// The flood of a bare set of masks on a board of `size` (the board's own flood uses it).
Flood flood_of(const std::vector<std::uint8_t>& tiles, std::uint64_t size);

// Whether `tile` is `network` turned 0 to 3 quarter turns clockwise.
bool is_rotation_of(std::uint8_t tile, std::uint8_t network);

}  // namespace pipes
