#pragma once
// What the tests share: the board they draw and press on, and where a picture lies on it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

#include "samething/draw.hpp"
#include "samething/model.hpp"

namespace samething::testing {

inline constexpr double kW = 400;
inline constexpr double kH = 800;

inline std::size_t slot_of(const Card& card, std::uint8_t picture) {
    return static_cast<std::size_t>(std::find(card.begin(), card.end(), picture) - card.begin());
}

// A slot of `player`'s card that is not the answer, and its picture.
inline std::size_t wrong_slot(const Game& game, std::size_t player) {
    return (slot_of(game.cards[player], game.answer) + 1) % kSlots;
}
inline std::uint8_t wrong_picture(const Game& game, std::size_t player) {
    return game.cards[player][wrong_slot(game, player)];
}

// The centre of `picture` on `player`'s card of a board of `width` × `height`.
inline std::pair<double, double> picture_point(const Game& game, std::size_t player, std::uint8_t picture,
                                               double width = kW, double height = kH) {
    const Card& card = game.cards[player];
    std::size_t slot = slot_of(card, picture);
    Circle circle = card_circle(player, width, height);
    if (slot == 0) return {circle.cx, circle.cy};
    double angle = ring_turn(card) + static_cast<double>(slot - 1) * 2 * std::numbers::pi / 7;
    return {circle.cx + 0.65 * circle.r * std::cos(angle), circle.cy + 0.65 * circle.r * std::sin(angle)};
}

}  // namespace samething::testing
