#pragma once
// The three stored documents: the match ("basketball.v1"), the difficulty new matches are played at
// ("basketball.difficulty", a bare string) and the kit's settings record ("basketball.settings").
// The match is one compact JSON object of its 22 members in the order of `Game` (the events are not
// stored), each ball an object of its 7 members, each vector of its 3; doubles in their shortest form
// that reads back the same ("30.0"). Reading takes the members in any order, skips unknown ones,
// refuses a repeated or a missing one, and also reads each record from an array of exactly its
// members in order. The difficulty reads from "Easy", "Medium" or "Hard", or {"Hard":null}.

#include "basketball/model.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <string_view>

namespace basketball {

inline constexpr std::string_view kSaveKey = "basketball.v1";
inline constexpr std::string_view kDifficultyKey = "basketball.difficulty";
inline constexpr std::string_view kSettingsKey = "basketball.settings";

}  // namespace basketball

template <>
struct qel_json::Enum<basketball::Difficulty> {
    static constexpr qel_json::EnumForm form = qel_json::EnumForm::Name;
    static constexpr std::array<qel_json::EnumValue<basketball::Difficulty>, 3> values{{
        {basketball::Difficulty::Easy, "Easy"},
        {basketball::Difficulty::Medium, "Medium"},
        {basketball::Difficulty::Hard, "Hard"},
    }};
};

template <>
struct qel_json::Codec<basketball::V3> {
    static basketball::V3 read(Reader& reader);
    static void write(Writer& writer, const basketball::V3& value);
};

template <>
struct qel_json::Codec<basketball::Ball> {
    static basketball::Ball read(Reader& reader);
    static void write(Writer& writer, const basketball::Ball& ball);
};

template <>
struct qel_json::Codec<basketball::Game> {
    static basketball::Game read(Reader& reader);
    static void write(Writer& writer, const basketball::Game& game);
};
