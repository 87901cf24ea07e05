#include "charades/documents.hpp"

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel/saturating.hpp"

namespace charades {

bool Records::record_round(std::string_view id, std::uint32_t correct) {
    std::string key(id);
    // A stored count at the top of its range stays there: wrapping would wipe the deck's rounds.
    std::uint32_t& rounds = played[key];
    rounds = qel::saturating_add(rounds, std::uint32_t{1});
    std::uint32_t& record = best[key];
    if (record >= correct) return false;
    record = correct;
    return true;
}

std::uint32_t Records::best_of(std::string_view id) const {
    auto found = best.find(id);
    return found == best.end() ? 0 : found->second;
}

std::uint64_t Records::rounds_played() const {
    std::uint64_t sum = 0;
    for (const auto& [id, count] : played) sum += count;
    return sum;
}

std::optional<Settings> load_settings() { return gamekit::load<Settings>(kSettingsKey); }

Records load_records() { return gamekit::load<Records>(kRecordsKey).value_or(Records{}); }

Rotation load_rotation() { return gamekit::load<Rotation>(kRotationKey).value_or(Rotation{}); }

void store_settings(const Settings& settings) { gamekit::store(kSettingsKey, settings); }

void store_round_documents(const Records& records, const Rotation& rotation) {
    gamekit::store(kRecordsKey, records);
    gamekit::store(kRotationKey, rotation);
}

Settings fresh_settings() {
    gamekit::GameSettings feedback = gamekit::default_feedback();
    return Settings{.sounds = feedback.sounds, .vibrations = feedback.vibrations};
}

}  // namespace charades
