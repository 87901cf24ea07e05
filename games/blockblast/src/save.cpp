#include "blockblast/save.hpp"

#include <algorithm>

namespace blockblast {

const gamekit::Documents& documents() {
    static const gamekit::Documents game = gamekit::Documents::of("blockblast", {.save = "v1", .records = "best"});
    return game;
}

Opening open_stored_game(std::uint64_t seed) {
    Opening opening{Game::create(seed, Difficulty::Normal), false};
    if (std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey)) {
        if (!opening.game.from_save(*saved)) {
            gamekit::remove_save(kSaveKey);
            opening.discarded = true;
        }
    }
    opening.game.best = std::max(opening.game.best, load_best());
    return opening;
}

gamekit::GameSettings load_settings() {
    if (std::optional<gamekit::GameSettings> stored = gamekit::load<gamekit::GameSettings>(kSettingsKey)) {
        return *stored;
    }
    return gamekit::default_feedback();
}

std::int64_t load_best() { return gamekit::load<std::int64_t>(kBestKey).value_or(0); }

void store_best(std::int64_t best) { gamekit::store(kBestKey, best); }

bool reset_records() {
    return documents().reset_records<SaveState>([](SaveState& saved) { saved.best = saved.score; });
}

}  // namespace blockblast

namespace qel_json {

blockblast::SavedPiece Codec<blockblast::SavedPiece>::read(Reader& reader) {
    const std::size_t at = reader.value_offset();
    reader.begin_array();
    blockblast::SavedPiece piece;
    if (!reader.next_element()) reader.fail_at(at, "expected [shape, colour]");
    piece.shape = reader.read_string();
    if (!reader.next_element()) reader.fail_at(at, "expected [shape, colour]");
    piece.colour = reader.read_integer<std::uint8_t>();
    if (reader.next_element()) reader.fail_at(at, "expected [shape, colour]");
    return piece;
}

void Codec<blockblast::SavedPiece>::write(Writer& writer, const blockblast::SavedPiece& piece) {
    writer.begin_array();
    writer.string(piece.shape);
    writer.unsigned_integer(piece.colour);
    writer.end_array();
}

}  // namespace qel_json
