#pragma once
// The game in progress as it is stored ("twentyfortyeight.v1"): one JSON object with the members
// grid, score, best, won, difficulty, undo and undos_left, in that order. The grid is four arrays
// of four numbers, rows from the top. Reading accepts the members in any order, skips unknown ones,
// and also takes an array of the values in member order; grid, score, best and won are required,
// the others default to Normal, no undo and three undos.

#include "qel_json/codec.hpp"
#include "twentyfortyeight/model.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace twentyfortyeight {

// A grid as the document holds it: exactly four rows of exactly four cells.
struct SavedGrid {
    Grid cells{};
    friend bool operator==(const SavedGrid&, const SavedGrid&) = default;
};

// The undo member: exactly [grid, score].
struct SavedUndo {
    SavedGrid grid;
    std::int64_t score = 0;
    friend bool operator==(const SavedUndo&, const SavedUndo&) = default;
};

struct SaveState {
    SavedGrid grid;
    std::int64_t score = 0;
    std::int64_t best = 0;
    bool won = false;
    Difficulty difficulty = Difficulty::Normal;
    std::optional<SavedUndo> undo;
    std::int32_t undos_left = kUndosPerGame;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("grid", &SaveState::grid), qel_json::required("score", &SaveState::score),
                   qel_json::required("best", &SaveState::best), qel_json::required("won", &SaveState::won),
                   qel_json::defaulted("difficulty", &SaveState::difficulty),
                   qel_json::defaulted("undo", &SaveState::undo),
                   qel_json::defaulted("undos_left", &SaveState::undos_left))
            .accept_array();
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

}  // namespace twentyfortyeight

template <>
struct qel_json::Codec<twentyfortyeight::SavedGrid> {
    static twentyfortyeight::SavedGrid read(Reader& reader);
    static void write(Writer& writer, const twentyfortyeight::SavedGrid& grid);
};

template <>
struct qel_json::Codec<twentyfortyeight::SavedUndo> {
    static twentyfortyeight::SavedUndo read(Reader& reader);
    static void write(Writer& writer, const twentyfortyeight::SavedUndo& undo);
};

// "Easy", "Normal" or "Hard"; also read from an object whose only member is one of the names with a
// null value ({"Hard":null}).
template <>
struct qel_json::Enum<twentyfortyeight::Difficulty> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<twentyfortyeight::Difficulty>, 3> values{{
        {twentyfortyeight::Difficulty::Easy, "Easy"},
        {twentyfortyeight::Difficulty::Normal, "Normal"},
        {twentyfortyeight::Difficulty::Hard, "Hard"},
    }};
};
