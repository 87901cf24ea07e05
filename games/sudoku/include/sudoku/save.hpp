#pragma once
// The game in progress as it is stored ("sudoku.v2"): one compact JSON object with every member
// always written, in the order below. The per-cell arrays hold one entry per cell (81 when
// written); the history holds every edit, also those after `cursor` that can still be redone.
//
// Reading is strict: members in any order, unknown members skipped, every member required, a
// repeated member, a value beyond its field's width, a fraction in an integer or text after the
// document make it unreadable. The record may also be an array of all its values in member order.
// The reader checks no length and no range: `Game::from_save` does, and refuses the whole record.

#include "sudoku/model.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

// The difficulty's name; also read from an object whose only member is the name with a null value.
template <>
struct qel_json::Codec<sudoku::Difficulty> {
    static sudoku::Difficulty read(Reader& reader);
    static void write(Writer& writer, sudoku::Difficulty difficulty);
};

namespace sudoku {

// The document key of the game in progress.
inline constexpr std::string_view kSaveKey = "sudoku.v2";

struct SaveState {
    std::vector<std::uint8_t> values;
    std::vector<bool> original;
    std::vector<std::uint8_t> solution;
    std::vector<std::uint16_t> notes;
    std::vector<bool> provisional;
    std::vector<bool> given_up_fill;
    bool notes_mode = false;
    bool checkpoint_active = false;
    std::vector<std::uint8_t> checkpoint_values;
    std::vector<std::uint16_t> checkpoint_notes;
    std::uint64_t checkpoint_cursor = 0;
    Difficulty difficulty = Difficulty::Easy;
    std::int32_t hints_remaining = 0;
    // Whole seconds.
    std::uint64_t elapsed_secs = 0;
    bool complete = false;
    bool given_up = false;
    std::vector<Edit> history;
    std::uint64_t cursor = 0;

    // The stored form of the game; the selection, the pause, the new-best flag, the records and
    // the generator are not part of it.
    static SaveState from_game(const Game& game);

    static constexpr auto json_record() {
        using qel_json::required;
        return qel_json::record(required("values", &SaveState::values), required("original", &SaveState::original),
                                required("solution", &SaveState::solution), required("notes", &SaveState::notes),
                                required("provisional", &SaveState::provisional),
                                required("given_up_fill", &SaveState::given_up_fill),
                                required("notes_mode", &SaveState::notes_mode),
                                required("checkpoint_active", &SaveState::checkpoint_active),
                                required("checkpoint_values", &SaveState::checkpoint_values),
                                required("checkpoint_notes", &SaveState::checkpoint_notes),
                                required("checkpoint_cursor", &SaveState::checkpoint_cursor),
                                required("difficulty", &SaveState::difficulty),
                                required("hints_remaining", &SaveState::hints_remaining),
                                required("elapsed_secs", &SaveState::elapsed_secs),
                                required("complete", &SaveState::complete), required("given_up", &SaveState::given_up),
                                required("history", &SaveState::history), required("cursor", &SaveState::cursor))
            .accept_array();
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// "Easy", "Medium", "Hard" or "Expert".
std::string_view difficulty_name(Difficulty difficulty);

}  // namespace sudoku
