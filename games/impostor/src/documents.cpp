#include "impostor/documents.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "qel_spec/text.hpp"

namespace impostor {

namespace {

constexpr std::array<std::string_view, 4> kPhaseNames = {"Reveal", "Discussion", "Voting", "Result"};
// Locale prefixes of the word languages 1 to 5.
constexpr std::array<std::string_view, 5> kLanguagePrefixes = {"es", "fr", "de", "it", "pt"};
constexpr std::uint64_t kDefaultCategories = 12;

std::vector<std::uint64_t> every_default_category() {
    std::vector<std::uint64_t> ids;
    for (std::uint64_t id = 1; id <= kDefaultCategories; ++id) ids.push_back(id);
    return ids;
}

struct SettingsDocument {
    std::uint64_t roles = 0;
    bool hint = false;
    std::vector<std::uint64_t> enabled;
    std::uint64_t language = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("roles", &SettingsDocument::roles),
                                qel_json::required("hint", &SettingsDocument::hint),
                                qel_json::required("enabled", &SettingsDocument::enabled),
                                qel_json::required("language", &SettingsDocument::language));
    }
};

struct MatchDocument {
    std::uint64_t count = 0;
    std::uint64_t selected_players = 0;
    std::uint64_t turn = 0;
    std::vector<std::string> names;
    std::vector<std::uint32_t> scores;
    Phase phase = Phase::Reveal;
    std::vector<std::uint64_t> impostors;
    std::string word;
    std::string category;
    std::uint32_t round = 0;
    bool caught = false;
    bool seen = false;
    std::uint64_t seed = 0;
    std::string previous_word;

    static constexpr auto json_record() {
        using D = MatchDocument;
        return qel_json::record(
            qel_json::required("count", &D::count), qel_json::required("selected_players", &D::selected_players),
            qel_json::required("turn", &D::turn), qel_json::required("names", &D::names),
            qel_json::required("scores", &D::scores), qel_json::required("phase", &D::phase),
            qel_json::required("impostors", &D::impostors), qel_json::required("word", &D::word),
            qel_json::required("category", &D::category), qel_json::required("round", &D::round),
            qel_json::required("caught", &D::caught), qel_json::required("seen", &D::seen),
            qel_json::required("seed", &D::seed), qel_json::required("previous_word", &D::previous_word));
    }
};

}  // namespace

std::uint64_t language_for_locale(std::string_view locale) {
    if (locale.size() < 2) return 0;
    std::string_view prefix = locale.substr(0, 2);
    for (std::size_t i = 0; i < kLanguagePrefixes.size(); ++i) {
        if (kLanguagePrefixes[i] == prefix) return i + 1;
    }
    return 0;
}

Settings default_settings(std::string_view locale) {
    return Settings{
        .roles = 1, .hint = false, .enabled = every_default_category(), .language = language_for_locale(locale)};
}

Settings repaired(Settings settings) {
    settings.language = std::min(settings.language, kLastLanguage);
    settings.roles = std::clamp<std::uint64_t>(settings.roles, 1, 2);
    if (settings.enabled.empty()) settings.enabled = every_default_category();
    return settings;
}

bool resumable(const Game& game, std::uint64_t home_players) {
    std::uint64_t n = game.count;
    if (n < kMinPlayers || n > kMaxPlayers) return false;
    if (game.names.size() != n || game.scores.size() != n || game.turn >= n) return false;
    if (game.impostors.empty() || game.impostors.size() > 2) return false;
    if (std::any_of(game.impostors.begin(), game.impostors.end(), [n](std::uint64_t i) { return i >= n; })) {
        return false;
    }
    if (game.word.empty() || game.selected_players != home_players) return false;
    // Play only sets these from the word lists; a longer stored one holds the screen up for seconds
    // each time it is drawn.
    for (const std::string* text : {&game.word, &game.category, &game.previous_word}) {
        if (qel_spec::count_scalars(*text) > kLongestWord) return false;
    }
    return true;
}

Game admitted(Game game) {
    for (std::string& name : game.names) {
        std::size_t end = 0;
        for (std::uint32_t kept = 0; kept < kLongestName && end < name.size(); ++kept) {
            end += std::max<std::size_t>(1, qel_spec::decode_scalar(name, end).length);
        }
        name.resize(std::min(end, name.size()));
    }
    return game;
}

}  // namespace impostor

impostor::Phase qel_json::Codec<impostor::Phase>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    std::string name = reader.read_string();
    for (std::size_t i = 0; i < impostor::kPhaseNames.size(); ++i) {
        if (impostor::kPhaseNames[i] == name) return static_cast<impostor::Phase>(i);
    }
    reader.fail_at(at, "unknown phase \"" + name.substr(0, 40) + "\"");
}

void qel_json::Codec<impostor::Phase>::write(Writer& writer, impostor::Phase phase) {
    auto index = static_cast<std::size_t>(phase);
    if (index >= impostor::kPhaseNames.size()) return writer.fail("a phase has no name");
    writer.string(impostor::kPhaseNames[index]);
}

impostor::Settings qel_json::Codec<impostor::Settings>::read(Reader& reader) {
    impostor::SettingsDocument document = Codec<impostor::SettingsDocument>::read(reader);
    return {.roles = document.roles,
            .hint = document.hint,
            .enabled = std::move(document.enabled),
            .language = document.language};
}

void qel_json::Codec<impostor::Settings>::write(Writer& writer, const impostor::Settings& settings) {
    Codec<impostor::SettingsDocument>::write(writer,
                                             {settings.roles, settings.hint, settings.enabled, settings.language});
}

impostor::Game qel_json::Codec<impostor::Game>::read(Reader& reader) {
    impostor::MatchDocument d = Codec<impostor::MatchDocument>::read(reader);
    impostor::Game game;
    game.count = d.count;
    game.selected_players = d.selected_players;
    game.turn = d.turn;
    game.names = std::move(d.names);
    game.scores = std::move(d.scores);
    game.phase = d.phase;
    game.impostors = std::move(d.impostors);
    game.word = std::move(d.word);
    game.category = std::move(d.category);
    game.round = d.round;
    game.caught = d.caught;
    game.seen = d.seen;
    game.seed = d.seed;
    game.previous_word = std::move(d.previous_word);
    return game;
}

void qel_json::Codec<impostor::Game>::write(Writer& writer, const impostor::Game& game) {
    Codec<impostor::MatchDocument>::write(
        writer, {game.count, game.selected_players, game.turn, game.names, game.scores, game.phase, game.impostors,
                 game.word, game.category, game.round, game.caught, game.seen, game.seed, game.previous_word});
}
