#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "qel_core/tree/element_id.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_test/fresh_thread.hpp"
#include "quindle/app.hpp"
#include "quindle/built_games.hpp"
#include "quindle/games.hpp"
#include "quindle/pending_entries.hpp"

namespace quindle {
namespace {

using G = GameKind;

std::set<G> visible(std::size_t players, bool filter_on) {
    std::set<G> shown;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (game_visible_for_players(static_cast<G>(i), players, filter_on)) shown.insert(static_cast<G>(i));
    }
    return shown;
}

// The home grid's rule for each shape of player rule, through the games that carry them: which
// counts show the tile, with the filter off (the count is then 1) and on. A game the build leaves out
// is drawn for one player alone, so its case is skipped.
TEST(VisibilityRule, EachShapeOfRuleForEveryCountWithTheFilterOnAndOff) {
    struct Case {
        G kind;
        std::set<std::size_t> off;  // counts that show it while the filter is off
        std::set<std::size_t> on;   // and while it is on
    };
    const Case cases[] = {
        {G::fruitmerge, {1}, {1}},          // alone
        {G::pool, {1}, {1, 2}},             // one or two, counted
        {G::minigolf, {1}, {1, 2, 3, 4}},   // one to four, counted
        {G::samething, {}, {1, 2}},         // a party of one or two
        {G::basketball, {}, {1, 2, 3, 4}},  // a party of one to four
        {G::charades, {}, {2, 3, 4}},       // a party of two to four
        {G::impostor, {}, {3, 4}},          // a party of three or four
    };
    for (const Case& each : cases) {
        if (!descriptor_of(each.kind)) continue;
        for (std::size_t players = 0; players <= 5; ++players) {
            EXPECT_EQ(game_visible_for_players(each.kind, players, false), each.off.contains(players))
                << id(each.kind) << ", " << players << " players, filter off";
            EXPECT_EQ(game_visible_for_players(each.kind, players, true), each.on.contains(players))
                << id(each.kind) << ", " << players << " players, filter on";
        }
    }
    // At start (filter off, one player) the grid shows every game but the eight party games.
    const std::set<G> party = {G::charades,   G::samething, G::moles,     G::snakes,
                               G::paintfight, G::impostor,  G::fruitduel, G::basketball};
    std::set<G> not_party;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const G kind = static_cast<G>(i);
        const bool built = descriptor_of(kind) != nullptr;
        EXPECT_EQ(is_party_game(kind), built && party.contains(kind)) << id(kind);
        if (!built || !party.contains(kind)) not_party.insert(kind);
    }
    EXPECT_EQ(visible(1, false), not_party);
    if (built_games().size() == kGameCount) {
        EXPECT_EQ(not_party.size(), 18u);
    }
    for (std::size_t players : {0u, 2u, 5u}) EXPECT_EQ(visible(players, false), std::set<G>{}) << players;
    EXPECT_EQ(visible(0, true), std::set<G>{});
    EXPECT_EQ(visible(5, true), std::set<G>{});
}

TEST(Routes, IdsRouteStringsAndRefusals) {
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const G kind = static_cast<G>(i);
        EXPECT_EQ(from_id(id(kind)), kind) << id(kind);
        EXPECT_EQ(route_string(static_cast<std::uint8_t>(i)), id(kind));
        EXPECT_EQ(from_route(id(kind)).has_value(), !is_party_game(kind)) << id(kind);
    }
    EXPECT_EQ(from_id("buttonsoccer"), G::buttonsoccer);
    for (const char* refused : {"Pool", " pool", "pool ", "2048", "", "home"})
        EXPECT_EQ(from_id(refused), std::nullopt);
    EXPECT_EQ(from_route("impostor"), std::nullopt);
    EXPECT_EQ(route_string(kHomeRoute), "");
    // Each game's id appears once: a duplicated id would open the wrong game.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < kGameCount; ++i) ids.insert(id(static_cast<G>(i)));
    EXPECT_EQ(ids.size(), kGameCount);
    std::set<G> ordered(kHomeOrder.begin(), kHomeOrder.end());
    EXPECT_EQ(ordered.size(), kGameCount);
}

// Every tile of the grid, a built game's or one the build leaves out, has its id declared by the app.
TEST(Routes, EveryGameHasItsTileIdDeclaredByTheApp) {
    const qel_core::element_id::DeclarationIndex& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const std::string tile = "tile_" + id(static_cast<G>(i));
        auto found = std::find_if(index->begin(), index->end(),
                                  [&](const qel_core::element_id::ElementIdEntry& entry) { return entry.id == tile; });
        ASSERT_NE(found, index->end()) << tile;
        EXPECT_EQ(found->package, "quindle") << tile;
        EXPECT_EQ(found->version, "3.0.3") << tile;
        EXPECT_FALSE(found->keyed) << tile;
    }
}

// A game's page argument and colour come from its descriptor (below); a game the build leaves out
// is drawn black and its page takes nothing.
TEST(Routes, PageArgumentsAndColours) {
    struct Case {
        G kind;
        CountArgument count;
    };
    for (const Case& each : {Case{G::pool, CountArgument::Count}, Case{G::basketball, CountArgument::Count},
                             Case{G::charades, CountArgument::None}, Case{G::fruitmerge, CountArgument::None}}) {
        if (descriptor_of(each.kind)) {
            EXPECT_EQ(count_argument(each.kind), each.count) << id(each.kind);
        }
    }
    if (descriptor_of(G::charades)) {
        EXPECT_EQ(game_color(G::charades), (qel_core::Rgba{0.1, 0.07, 0.2, 1.0}));
    }
    if (descriptor_of(G::buttonsoccer)) {
        EXPECT_EQ(game_color(G::buttonsoccer), (qel_core::Rgba{248 / 255.0, 152 / 255.0, 117 / 255.0, 1.0}));
    }
}

TEST(BuiltGames, EachDescriptorNamesAGameOnceAndSpeaksForIt) {
    std::set<std::string_view> seen;
    for (const gamekit::GameDescriptor* game : built_games()) {
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(seen.insert(game->id).second) << "declared twice: " << game->id;
        std::optional<GameKind> kind = from_id(game->id);
        ASSERT_TRUE(kind) << "no route for " << game->id;
        EXPECT_EQ(descriptor_of(*kind), game);
        EXPECT_EQ(game_color(*kind), game->accent) << game->id;
        EXPECT_EQ(count_argument(*kind), game->players.count) << game->id;
        EXPECT_EQ(is_party_game(*kind), game->players.party) << game->id;
        for (bool filter_on : {false, true}) {
            for (std::size_t players = 0; players <= 5; ++players) {
                EXPECT_EQ(game_visible_for_players(*kind, players, filter_on), game->players.offers(players, filter_on))
                    << game->id << ", " << players << " players, filter " << filter_on;
            }
        }
        EXPECT_TRUE(game->title && game->home_tile && game->open_screen) << game->id;
        // A game with records has its place in the order they are reset, and only such a game.
        EXPECT_EQ(static_cast<bool>(game->reset_records), game->records_rank != 0) << game->id;
        GameEntry entry = game_entry(*kind);
        EXPECT_TRUE(entry.landed) << game->id;
        EXPECT_EQ(static_cast<bool>(entry.reset_records), static_cast<bool>(game->reset_records)) << game->id;
    }
    // A game the build leaves out is drawn black, for one player, without records.
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const G kind = static_cast<G>(i);
        if (descriptor_of(kind)) continue;
        EXPECT_FALSE(game_entry(kind).landed) << id(kind);
        EXPECT_EQ(game_color(kind), (qel_core::Rgba{0, 0, 0, 1})) << id(kind);
        EXPECT_EQ(count_argument(kind), CountArgument::None) << id(kind);
    }
}

// The games with records in the order of their ranks: each rank held by one game.
TEST(BuiltGames, RecordsAreResetInTheOrderOfTheirRanks) {
    std::vector<std::uint8_t> ranks;
    for (G kind : record_keepers()) {
        const gamekit::GameDescriptor* game = descriptor_of(kind);
        ASSERT_NE(game, nullptr) << id(kind) << ": records without a game";
        ranks.push_back(game->records_rank);
    }
    ASSERT_GE(ranks.size(), 2u);
    if (descriptor_of(G::fruitmerge)) {
        EXPECT_EQ(record_keepers().front(), G::fruitmerge);
    }
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        EXPECT_NE(ranks[i], 0) << id(record_keepers()[i]);
        if (i > 0) {
            EXPECT_LT(ranks[i - 1], ranks[i]) << id(record_keepers()[i]);
        }
    }
    std::size_t with_records = 0;
    for (const gamekit::GameDescriptor* game : built_games()) with_records += game->records_rank != 0;
    EXPECT_EQ(record_keepers().size(), with_records);
    if (descriptor_of(G::charades)) {
        EXPECT_NE(std::find(record_keepers().begin(), record_keepers().end(), G::charades), record_keepers().end());
    }
}

TEST(GamesSeed, DecimalUnsignedWithBlanksAndOnePlus) {
    struct Case {
        const char* value;
        std::optional<std::uint64_t> expected;
    };
    const Case cases[] = {
        {" +42 ", 42},
        {"0", 0},
        {"18446744073709551615", 18446744073709551615ull},
        {"+", {}},
        {"-", {}},
        {"-42", {}},
        {"4 2", {}},
        {"0x10", {}},
        {"18446744073709551616", {}},
        {"123456789012345678901", {}},
        {"", {}},
        {"++1", {}},
    };
    for (const Case& each : cases) EXPECT_EQ(games_seed_from(each.value), each.expected) << each.value;
}

TEST(AppCatalog, ThirteenLocalesInOrderEachWithEveryKey) {
    constexpr std::array<std::string_view, 13> locales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    const qel_spec::AppDescription description = app_description();
    ASSERT_EQ(description.catalogs.size(), locales.size());
    for (std::size_t i = 0; i < locales.size(); ++i) EXPECT_EQ(description.catalogs[i].first, locales[i]);
    EXPECT_EQ(description.default_locale, "en");
    EXPECT_EQ(description.window_size, (qel_spec::WindowSize{720, 780}));
    EXPECT_EQ(description.min_window_size, (qel_spec::WindowSize{480, 640}));
    const qel_localization::Catalog catalog{"quindle", "en", app_catalog_entries()};
    EXPECT_EQ(qel_localization::check_catalog(catalog, locales), std::vector<std::string>{});
    for (const auto& [locale, source] : description.catalogs) {
        EXPECT_TRUE(source.starts_with("# SPDX-License-Identifier: CC-BY-SA-4.0\n")) << locale;
        EXPECT_NE(source.find("app_title = { $title }\n"), std::string_view::npos) << locale;
    }
}

// The title of a game whose package the build leaves out reads in every language the program
// speaks; a built game's title is its own, and the shell keeps none for it.
TEST(PendingTitles, EveryLocaleHasEveryTitleAndNoneOfABuiltGame) {
    constexpr std::array<std::string_view, 13> locales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    const qel_localization::Catalog catalog{"quindle_pending", "en", detail::pending_entries};
    EXPECT_EQ(qel_localization::check_catalog(catalog, locales), std::vector<std::string>{});
    std::set<std::string_view> seen;
    for (const qel_localization::CatalogEntry& entry : detail::pending_entries) seen.insert(entry.locale);
    EXPECT_EQ(seen, (std::set<std::string_view>(locales.begin(), locales.end())));
    // Every game the build does not bring reads a title: its id.
    qel_test::on_fresh_thread([&catalog] {
        qel_localization::set_locale("en");
        for (std::size_t i = 0; i < kGameCount; ++i) {
            const G kind = static_cast<G>(i);
            if (descriptor_of(kind)) continue;
            const std::string title =
                qel_localization::without_isolation_marks(qel_localization_ui::resolve(game_entry(kind).title()));
            EXPECT_FALSE(title.empty()) << id(kind);
            EXPECT_EQ(title.find("quindle_pending"), std::string::npos) << id(kind) << ": " << title;
        }
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(
                      qel_localization_ui::localized(catalog, "title_unnamed").arg("id", "pool"))),
                  "pool");
    });
    for (const gamekit::GameDescriptor* game : built_games()) {
        const std::string key = "\ntitle_" + std::string(game->id) + " =";
        for (const qel_localization::CatalogEntry& entry : detail::pending_entries) {
            EXPECT_EQ(entry.source.find(key), std::string_view::npos) << entry.locale << ": " << game->id;
        }
    }
}

}  // namespace
}  // namespace quindle
