#include "flipside/documents.hpp"

#include "gamekit/documents.hpp"

namespace flipside {

namespace {

// The stored forms; every member is required.
struct BoardDocument {
    std::uint64_t black = 0;
    std::uint64_t white = 0;
    bool turn = true;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("black", &BoardDocument::black),
                                qel_json::required("white", &BoardDocument::white),
                                qel_json::required("turn", &BoardDocument::turn))
            .accept_array();
    }
};

struct SaveDocument {
    Board board;
    std::uint64_t mode = 0;
    std::uint64_t difficulty = 0;
    std::uint64_t rng = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("board", &SaveDocument::board),
                                qel_json::required("mode", &SaveDocument::mode),
                                qel_json::required("difficulty", &SaveDocument::difficulty),
                                qel_json::required("rng", &SaveDocument::rng))
            .accept_array();
    }
};

// The document under the key, else the one under the older key, moved over.
template <class T>
std::optional<T> load_carried(std::string_view key, std::string_view old_key) {
    if (std::optional<T> current = gamekit::load<T>(key)) return current;
    std::optional<T> old = gamekit::load<T>(old_key);
    if (old) {
        gamekit::store(key, *old);
        gamekit::remove_save(old_key);
    }
    return old;
}

}  // namespace

}  // namespace flipside

flipside::Board qel_json::Codec<flipside::Board>::read(Reader& reader) {
    flipside::BoardDocument document = Codec<flipside::BoardDocument>::read(reader);
    return flipside::Board{document.black, document.white, document.turn};
}

void qel_json::Codec<flipside::Board>::write(Writer& writer, const flipside::Board& board) {
    Codec<flipside::BoardDocument>::write(writer, flipside::BoardDocument{board.black, board.white, board.turn});
}

flipside::SaveState qel_json::Codec<flipside::SaveState>::read(Reader& reader) {
    flipside::SaveDocument document = Codec<flipside::SaveDocument>::read(reader);
    return flipside::SaveState{document.board, document.mode, document.difficulty, document.rng};
}

void qel_json::Codec<flipside::SaveState>::write(Writer& writer, const flipside::SaveState& game) {
    Codec<flipside::SaveDocument>::write(writer,
                                         flipside::SaveDocument{game.board, game.mode, game.difficulty, game.rng});
}

namespace flipside {

std::optional<Settings> load_settings() { return load_carried<Settings>(kSettingsKey, kOldSettingsKey); }

std::optional<SaveState> load_game() { return load_carried<SaveState>(kSaveKey, kOldSaveKey); }

std::uint64_t opening_difficulty(const std::optional<Settings>& settings, const std::optional<SaveState>& game) {
    if (settings && settings->difficulty && *settings->difficulty < 3) return *settings->difficulty;
    if (game) return game->difficulty;
    return kMedium;
}

std::uint64_t wanted_mode(std::optional<std::uint64_t> player_count) {
    return player_count && *player_count >= 2 ? kTwoPlayers : kSolo;
}

Opening opening(const std::optional<Settings>& settings, const std::optional<SaveState>& game,
                std::optional<std::uint64_t> player_count, std::uint64_t seed) {
    Opening result;
    result.settings_stored = settings.has_value();
    result.shell = settings ? settings->shell : gamekit::GameSettings{};
    result.difficulty = opening_difficulty(settings, game);
    result.count_given = player_count.has_value();
    std::uint64_t mode = wanted_mode(player_count);
    if (game && !(player_count && game->mode != mode)) {
        result.game = *game;
        // The settings' difficulty is in force from the first moment, whatever the match stored.
        result.game.difficulty = result.difficulty;
        result.restored = true;
    } else {
        result.game = SaveState::create(mode, result.difficulty, seed);
    }
    return result;
}

Opening open_documents(std::optional<std::uint64_t> player_count) {
    std::optional<Settings> settings = load_settings();
    std::optional<SaveState> game;
    if (std::optional<SaveState> stored = load_game()) game = SaveState::sanitize(*stored);
    bool needs_seed = !game || (player_count && game->mode != wanted_mode(player_count));
    Opening result = opening(settings, game, player_count, needs_seed ? gamekit::seed() : 1);
    if (!settings) result.shell = gamekit::default_feedback();
    return result;
}

}  // namespace flipside
