#include "solitaire/save.hpp"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "solitaire/table_code.hpp"

namespace solitaire {

namespace {

constexpr std::array<std::string_view, 2> kModeNames = {"One", "Three"};

[[noreturn]] void fail_entry(qel_json::Reader& reader, std::size_t at) {
    reader.fail_at(at, "expected a tuple of size 4");
}

}  // namespace

SaveState SaveState::of(const Game& game) {
    SaveState state;
    state.mode = game.mode;
    state.table = encode_table(game.table);
    state.score = game.score;
    state.moves = game.moves;
    state.elapsed = game.elapsed;
    state.recycles = game.recycles;
    state.won = game.won;
    state.proven = game.proven;
    state.history.reserve(game.history.size());
    for (const HistoryEntry& entry : game.history)
        state.history.push_back({encode_table(entry.table), entry.score, entry.moves, entry.recycles});
    return state;
}

std::optional<Game> Game::from_save(SaveState saved) {
    std::optional<Table> table = decode_table(saved.table);
    if (!table) return std::nullopt;
    // The live game never holds more undo steps than the limit; a longer stored history (hand-made
    // or damaged) keeps its newest entries instead of growing without bound.
    std::size_t skip = saved.history.size() > kHistoryLimit ? saved.history.size() - kHistoryLimit : 0;
    std::deque<HistoryEntry> history;
    for (std::size_t i = 0; i < saved.history.size(); ++i) {
        // Every entry must read, the dropped ones too: one bad entry means a damaged document.
        std::optional<Table> entry_table = decode_table(saved.history[i].table);
        if (!entry_table) return std::nullopt;
        if (i < skip) continue;
        const SavedHistoryEntry& entry = saved.history[i];
        history.push_back({std::move(*entry_table), entry.score, entry.moves, entry.recycles});
    }
    const bool complete = table->complete();
    if (saved.won != complete || saved.score < 0) return std::nullopt;
    if (!std::isfinite(saved.elapsed) || saved.elapsed < 0) return std::nullopt;

    Game game = Game::start(std::move(*table), saved.mode, saved.proven);
    game.history = std::move(history);
    game.score = saved.score;
    game.elapsed = saved.elapsed;
    game.moves = saved.moves;
    game.recycles = saved.recycles;
    game.won = complete;
    return game;
}

}  // namespace solitaire

namespace qel_json {

using solitaire::DrawMode;
using solitaire::SavedHistoryEntry;

DrawMode Codec<DrawMode>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    std::string name = qel_json::detail::read_enum_name(reader);
    for (std::size_t i = 0; i < solitaire::kModeNames.size(); ++i) {
        if (solitaire::kModeNames[i] == name) return static_cast<DrawMode>(i);
    }
    reader.fail_at(
        at, "unknown variant \"" + std::string(detail::cut_on_character(name, 40)) + "\", expected one of One, Three");
}

void Codec<DrawMode>::write(Writer& writer, DrawMode mode) {
    auto index = static_cast<std::size_t>(mode);
    if (index >= solitaire::kModeNames.size()) {
        writer.fail("a draw mode has no name (" + std::to_string(index) + ")");
        return;
    }
    writer.string(solitaire::kModeNames[index]);
}

SavedHistoryEntry Codec<SavedHistoryEntry>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    reader.begin_array();
    SavedHistoryEntry entry;
    if (!reader.next_element()) solitaire::fail_entry(reader, at);
    entry.table = reader.read_string();
    if (!reader.next_element()) solitaire::fail_entry(reader, at);
    entry.score = reader.read_integer<std::int64_t>();
    if (!reader.next_element()) solitaire::fail_entry(reader, at);
    entry.moves = reader.read_integer<std::uint32_t>();
    if (!reader.next_element()) solitaire::fail_entry(reader, at);
    entry.recycles = reader.read_integer<std::uint32_t>();
    if (reader.next_element()) solitaire::fail_entry(reader, at);
    return entry;
}

void Codec<SavedHistoryEntry>::write(Writer& writer, const SavedHistoryEntry& entry) {
    writer.begin_array();
    writer.string(entry.table);
    writer.integer(entry.score);
    writer.unsigned_integer(entry.moves);
    writer.unsigned_integer(entry.recycles);
    writer.end_array();
}

}  // namespace qel_json
