#pragma once
// Which sounds answer a move: the game's own (sounds/blockblast/, from the recipe table) and the
// kit's shared ones. Pure: the screen plays the effects it is given, in order, through the kit.

#include "blockblast/view.hpp"
#include "gamekit/sound.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace blockblast {

inline constexpr gamekit::SoundEffect SOUND_LIFT{.path = "sounds/blockblast/lift.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect SOUND_PLACE{.path = "sounds/blockblast/place.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect SOUND_PLACE_UNDER_CLEAR{
    .path = "sounds/blockblast/place.wav", .haptic_pattern = {{0, 0}}, .volume = 0.8f};
inline constexpr gamekit::SoundEffect SOUND_PLACE_BIG{.path = "sounds/blockblast/place_big.wav",
                                                      .haptic_pattern = {{0, 1}}};
inline constexpr gamekit::SoundEffect SOUND_CANCEL{.path = "sounds/blockblast/cancel.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect SOUND_PERFECT{.path = "sounds/blockblast/perfect.wav",
                                                    .haptic_pattern = {{0, 3}, {120, 3}}};
inline constexpr gamekit::SoundEffect SOUND_RECORD{.path = "sounds/blockblast/record.wav",
                                                   .haptic_pattern = {{0, 3}, {150, 3}}};
inline constexpr gamekit::SoundEffect SOUND_CLEAR_1{.path = "sounds/blockblast/clear_1.wav",
                                                    .haptic_pattern = {{0, 2}}};
inline constexpr gamekit::SoundEffect SOUND_CLEAR_2{.path = "sounds/blockblast/clear_2.wav",
                                                    .haptic_pattern = {{0, 2}}};
inline constexpr gamekit::SoundEffect SOUND_CLEAR_3{.path = "sounds/blockblast/clear_3.wav",
                                                    .haptic_pattern = {{0, 3}}};
inline constexpr gamekit::SoundEffect SOUND_CLEAR_4{.path = "sounds/blockblast/clear_4.wav",
                                                    .haptic_pattern = {{0, 3}}};
inline constexpr gamekit::SoundEffect SOUND_CLEAR_5{.path = "sounds/blockblast/clear_5.wav",
                                                    .haptic_pattern = {{0, 3}}};
// Game over, 450 ms after the final placement.
inline constexpr gamekit::SoundEffect SOUND_GAME_OVER{
    .path = "sounds/shared/over_puzzle.wav", .haptic_pattern = {{0, 2}, {150, 2}, {320, 5}}, .delay_ms = 450};

// The game's own sounds in the order the screen preloads them.
inline constexpr std::array<std::string_view, 11> GAME_SOUNDS = {
    "sounds/blockblast/lift.wav",    "sounds/blockblast/place.wav",   "sounds/blockblast/place_big.wav",
    "sounds/blockblast/cancel.wav",  "sounds/blockblast/clear_1.wav", "sounds/blockblast/clear_2.wav",
    "sounds/blockblast/clear_3.wav", "sounds/blockblast/clear_4.wav", "sounds/blockblast/clear_5.wav",
    "sounds/blockblast/perfect.wav", "sounds/blockblast/record.wav",
};

// The clear sound of a praise level: clear_1 to clear_5, perfect for 6.
const gamekit::SoundEffect& clear_sound(std::uint32_t level);

// The sounds of a drop: a placement by size or by its clear (the game-over sound after it when it
// ended the game), warning for a piece that did not fit on the board, cancel for one put back.
std::vector<gamekit::SoundEffect> drop_sounds(const DropOutcome& outcome);
// The sounds of a key: lift for a pick-up, tick for a move onto a valid cell, warning for a
// refusal, a drop's own sounds.
std::vector<gamekit::SoundEffect> key_sounds(const KeyOutcome& outcome);
// The record sound plays when a finished game with points holds the best and beat the best it began
// with (a tie with that best is no record).
bool plays_record(std::int64_t score, std::int64_t best, std::int64_t best_at_start);
// "New High Score!" on the game-over card: score above 0 and at least the best.
bool is_new_best(std::int64_t score, std::int64_t best);

}  // namespace blockblast
