#pragma once
// The game in progress as it is stored ("solitaire.v1"): one JSON object with the members mode,
// table, score, moves, elapsed, recycles, won, proven and history, all required. Tables are table
// codes; each history entry is an array of exactly four values [table code, score, moves,
// recycles], oldest first. While a new deal is being prepared the stored value is null, so the
// document is read as an optional one.

#include "solitaire/rules.hpp"
#include "qel_json/codec.hpp"
#include "solitaire/cards.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace solitaire {

struct SavedHistoryEntry {
    std::string table;
    std::int64_t score = 0;
    std::uint32_t moves = 0;
    std::uint32_t recycles = 0;
    friend bool operator==(const SavedHistoryEntry&, const SavedHistoryEntry&) = default;
};

struct SaveState {
    DrawMode mode = DrawMode::One;
    std::string table;
    std::int64_t score = 0;
    std::uint32_t moves = 0;
    double elapsed = 0;
    std::uint32_t recycles = 0;
    bool won = false;
    bool proven = false;
    std::vector<SavedHistoryEntry> history;

    // The document of a live game; the game is only read.
    static SaveState of(const Game& game);

    static constexpr auto json_record() {
        return qel_json::record(
            qel_json::required("mode", &SaveState::mode), qel_json::required("table", &SaveState::table),
            qel_json::required("score", &SaveState::score), qel_json::required("moves", &SaveState::moves),
            qel_json::required("elapsed", &SaveState::elapsed), qel_json::required("recycles", &SaveState::recycles),
            qel_json::required("won", &SaveState::won), qel_json::required("proven", &SaveState::proven),
            qel_json::required("history", &SaveState::history));
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// The stored value: null while a deal is pending.
using StoredGame = std::optional<SaveState>;

}  // namespace solitaire

// "One" or "Three".
template <>
struct qel_json::Codec<solitaire::DrawMode> {
    static solitaire::DrawMode read(Reader& reader);
    static void write(Writer& writer, solitaire::DrawMode mode);
};

template <>
struct qel_json::Codec<solitaire::SavedHistoryEntry> {
    static solitaire::SavedHistoryEntry read(Reader& reader);
    static void write(Writer& writer, const solitaire::SavedHistoryEntry& entry);
};
