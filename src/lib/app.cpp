// The app's description and root: what the launcher is given, and what the window shows.

#include "quindle/app.hpp"

#include <charconv>
#include <utility>

#include "gamekit/conformance.hpp"
#include "gamekit/settings.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_piece_settings/language.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "quindle/catalog_entries.hpp"

namespace quindle {

namespace {

// Saved games of earlier versions, which no version reads any more.
constexpr std::array<std::string_view, 5> kObsoleteSaves = {
    "save.buttonsoccer.v1", "save.fruitduel.v1", "save.fruitmerge.v1", "save.impostor.v1", "save.minigolf.v1",
};

void tidy_store() {
    for (std::string_view key : kObsoleteSaves) {
        if (qel_part_preferences::contains(key)) (void)qel_part_preferences::remove(key);
    }
}

void apply_fixed_seed() {
    std::optional<std::string> value = qel_toolkit_gtk::env_var("QEL_GAMES_SEED");
    if (!value) return;
    if (std::optional<std::uint64_t> seed = games_seed_from(*value)) gamekit::set_fixed_seed(*seed);
}

// The store holds "dark" after every start; a start that finds it there leaves the file as it is
// instead of rewriting it, with its lock and its flushes to disk, before the first frame.
void force_dark_appearance() {
    const qel_part_preferences::TypedPreference<qel_piece_settings::ThemeChoice>& appearance =
        qel_piece_settings::theme_descriptor();
    if (appearance.signal().get_untracked() != qel_piece_settings::ThemeChoice::Dark) {
        appearance.set(qel_piece_settings::ThemeChoice::Dark);
    }
    qel_core::apply_color_scheme(kAppearance);
}

}  // namespace

std::span<const qel_localization::CatalogEntry> app_catalog_entries() { return detail::catalog_entries; }

qel_spec::AppDescription app_defaults() {
    qel_spec::AppDescription description = qel_spec::AppDescription::new_description();
    description.default_locale = "en";
    for (const qel_localization::CatalogEntry& entry : app_catalog_entries()) {
        description.catalogs.emplace_back(entry.locale, entry.source);
    }
    description.name = "Quindle";
    description.min_window_size = qel_spec::WindowSize{480, 640};
    description.window_size = qel_spec::WindowSize{720, 780};
    description.set_version(kVersion);
    return description;
}

qel_spec::AppDescription app_description() {
    qel_spec::AppDescription description = app_defaults();
    description.title = std::make_shared<const std::function<std::string()>>(window_title);
    description.window_size = qel_spec::WindowSize{720, 780};
    return description;
}

LocalizedText app_title_text(std::string name) {
    return qel_localization_ui::core_text("app_title").arg("title", std::move(name));
}

std::string window_title() { return qel_localization_ui::resolve(app_title_text("Quindle")); }

std::optional<std::uint64_t> games_seed_from(std::string_view value) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const std::size_t first = value.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    value = value.substr(first, value.find_last_not_of(blanks) - first + 1);
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t seed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return seed;
}

std::array<double, kGameCount> visibility_targets(bool filter_on, std::size_t count) {
    std::array<double, kGameCount> values{};
    for (std::size_t i = 0; i < kGameCount; ++i) {
        values[i] = game_visible_for_players(kHomeOrder[i], filter_on ? count : 1, filter_on) ? 1.0 : 0.0;
    }
    return values;
}

BoxedPiece app_root() {
    tidy_store();
    apply_fixed_seed();
    // Before the settings content: it applies the stored appearance, which is then already dark,
    // so the styles that start dark are not switched to light and back.
    force_dark_appearance();
    AppSettings settings = install_app_settings();

    auto state = std::make_shared<AppState>(AppState{
        .route = qel_reactive::Signal<std::uint8_t>(kHomeRoute),
        .filter = qel_reactive::Signal<bool>(false),
        .count = qel_reactive::Signal<std::size_t>(1),
        .visibility = qel_reactive::Signal<std::array<double, kGameCount>>(visibility_targets(false, 1)),
    });
    AppStatePtr shared = state;
    // Under the test host, so the games' registered tests can show their screens in the window.
    return gamekit::conformance::test_host([shared, own_window = settings.uses_own_window] {
        BoxedPiece home = home_page(shared, own_window);
        BoxedPiece pages = qel_pieces::make_piece(
            [shared](const qel_core::NodeId& parent) { return mount_game_cover(shared, parent); });
        return qel_pieces::make_piece(
            [home = std::move(home), pages = std::move(pages)](const qel_core::NodeId& parent) mutable {
                return qel_pieces::containers::overlay(qel_pieces::containers::OverlayOptions{}, std::move(home),
                                                       std::move(pages))
                    .build(parent);
            });
    });
}

bool reset_all_records() {
    bool cleared = true;
    for (GameKind kind : record_keepers()) {
        if (GameEntry entry = game_entry(kind); entry.reset_records && !entry.reset_records()) cleared = false;
    }
    return cleared;
}

}  // namespace quindle
