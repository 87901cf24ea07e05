#pragma once
// The app: its description, its root (the home page with the game-page cover over it), the route
// and filter state, and resetting every game's records.

#include "quindle/games.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/app.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;

inline constexpr std::string_view kVersion = "3.0.3";
// The app always shows the dark appearance; there is no picker for it.
inline constexpr qel_core::ColorScheme kAppearance = qel_core::ColorScheme::Dark;

// The app's own texts, one catalog per locale, in the order the table lists them.
std::span<const qel_localization::CatalogEntry> app_catalog_entries();

qel_spec::AppDescription app_defaults();
qel_spec::AppDescription app_description();
std::string window_title();
LocalizedText app_title_text(std::string name);

// The fixed seed `QEL_GAMES_SEED` asks for: a decimal unsigned 64-bit number, blanks around it and
// one leading "+" allowed; none for anything else.
std::optional<std::uint64_t> games_seed_from(std::string_view value);

// The reactive state of the home screen and the cover, shared by their closures.
struct AppState {
    qel_reactive::Signal<std::uint8_t> route;
    qel_reactive::Signal<bool> filter;
    qel_reactive::Signal<std::size_t> count;
    qel_reactive::Signal<std::array<double, kGameCount>> visibility;
};
using AppStatePtr = std::shared_ptr<const AppState>;

// The tile-visibility values the rule gives for the filter and count.
std::array<double, kGameCount> visibility_targets(bool filter_on, std::size_t count);

// The root piece: tidies the store, applies the fixed seed and the settings, builds the state.
BoxedPiece app_root();
// Calls every record-keeping game's reset, in a fixed order, each even after another failed. True
// when every one of them cleared its stored records.
bool reset_all_records();

// --- the home screen --------------------------------------------------------------------------------

BoxedPiece home_page(const AppStatePtr& state, bool uses_own_settings_window);
struct GameEntry;
// What each game brings, by kind: `game_entry`, or another source such as every game's stand-in.
using GameEntries = std::function<GameEntry(GameKind)>;
// The home page with the tiles `entries` gives.
BoxedPiece home_page(const AppStatePtr& state, bool uses_own_settings_window, GameEntries entries);
// The header row: the player filter bar while the filter is on, then the settings button when the
// settings use a window of their own.
BoxedPiece home_header(qel_reactive::Signal<bool> filter, qel_reactive::Signal<std::size_t> count,
                       bool uses_own_settings_window);
// The label and the four count chips; a chip selects its count.
BoxedPiece player_filter_bar(qel_reactive::Signal<std::size_t> count);
// Builds chip `n` and appends it to `chips`.
void player_count_chip(std::size_t n, qel_reactive::Signal<std::size_t> count, std::vector<BoxedPiece>& chips);
// The chip's surface for the current count: the selected fill while the count is `n`.
qel_pieces::decorators::Surface player_chip_style(qel_reactive::Signal<std::size_t> count, std::size_t n);
BoxedPiece home_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind);
BoxedPiece home_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind, const GameEntries& entries);
// The runs of a tile caption that its lines cannot break inside, in order, each without the space
// after it: the words of "Dots and Boxes", "Tic-Tac-" and "Toe", each ideograph of a Chinese or
// Japanese title. A caption whose longest run is wider than its tile is drawn smaller, never broken
// inside a word.
std::vector<std::string> caption_unbroken_runs(std::string_view text, std::string_view locale);
// One frame of the visibility animation; true when every value has reached its target.
bool step_tile_visibility(const AppState& state, double seconds);

// --- game pages -----------------------------------------------------------------------------------

// The page of one game over the home screen.
BoxedPiece game_page(const AppStatePtr& state, GameKind kind);
// The cover over the home page that shows the page of the game the route names.
qel_core::NodeId mount_game_cover(const AppStatePtr& state, const qel_core::NodeId& parent);
// The cover's route text: empty on the home screen, else the game's id.
std::string route_string(std::uint8_t route);
// Sets the route when `text` names a game a route may open; false (and no change) otherwise.
bool parse_route(qel_reactive::Signal<std::uint8_t> route, std::string_view text);

// --- what each game brings --------------------------------------------------------------------------

struct GameEntry {
    std::function<LocalizedText()> title;
    std::function<BoxedPiece()> home_tile;
    // Receives the player count when the game takes one.
    std::function<BoxedPiece(std::optional<std::size_t>)> open_screen;
    // True when none of the game's records is left stored.
    std::function<bool()> reset_records;
    // False until the game itself is part of the program: its tile and page are stand-ins.
    bool landed = false;
};
GameEntry game_entry(GameKind kind);
// The stand-in of a game, whether or not it is part of the program: its title on its colour as the
// tile, an empty page with the close button.
GameEntry stand_in_entry(GameKind kind);

// --- the settings piece ---------------------------------------------------------------------------

// What the settings give the home screen.
struct AppSettings {
    bool uses_own_window = false;
    std::function<void()> open;
};
// Installs the app's settings content (general, sound and records groups) through the settings
// piece, and the app's menu that opens the preferences and About, and answers how the home screen
// reaches the settings.
AppSettings install_app_settings();
// The app's menu: Preferences (Ctrl+,) and About, the commands filled in when the menus apply.
std::vector<qel_core::menu::MenuItem> app_menus();
// The settings content: About, then the general, sound and records groups.
qel_piece_settings::Preferences app_preferences();
// The action row that resets every game's records, before its caption and confirmation.
qel_piece_settings::SettingsRow reset_records_row(LocalizedText title);

}  // namespace quindle
