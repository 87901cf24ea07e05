#pragma once

// Fixed hash keys: the same positions hash alike in every run and every process.

#include <array>
#include <cstdint>

namespace chessboard::zobrist {

struct Keys {
    std::array<std::array<std::uint64_t, 64>, 12> piece{};  // by piece code
    std::array<std::uint64_t, 64> castling{};               // by rook square
    std::array<std::uint64_t, 8> en_passant{};              // by file
    std::uint64_t side = 0;                                 // Black to move
};

constexpr Keys make_keys() {
    Keys keys;
    std::uint64_t state = 0x5D1A3C7E9B2F4816ULL;
    auto next = [&state] {
        // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (auto& row : keys.piece)
        for (auto& key : row) key = next();
    for (auto& key : keys.castling) key = next();
    for (auto& key : keys.en_passant) key = next();
    keys.side = next();
    return keys;
}

inline constexpr Keys keys = make_keys();

}  // namespace chessboard::zobrist
