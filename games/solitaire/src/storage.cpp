#include "solitaire/storage.hpp"

#include "gamekit/documents.hpp"

namespace solitaire {

void save_game(std::string_view key, const Game* game) {
    StoredGame document;
    if (game) document = SaveState::of(*game);
    gamekit::store(key, document);
}

std::optional<SaveState> load_saved_game(std::string_view key) {
    std::optional<StoredGame> stored = gamekit::load<StoredGame>(key);
    if (!stored) return std::nullopt;
    return std::move(*stored);
}

}  // namespace solitaire
