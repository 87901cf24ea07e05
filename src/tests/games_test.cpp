#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "quindle/app.hpp"
#include "quindle/built_games.hpp"
#include "quindle/games.hpp"
#include "quindle/pending_entries.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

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

TEST(VisibilityRule, EveryGameForEveryCountWithTheFilterOnAndOff) {
    const std::set<G> solo = {G::blockblast, G::breakout, G::matchthree, G::mines,  G::pipes,
                              G::fruitmerge, G::sirtet,   G::solitaire,  G::sudoku, G::twentyfortyeight};
    const std::set<G> always = {G::memory,    G::moles,    G::snakes,    G::paintfight, G::buttonsoccer,
                                G::dotsboxes, G::minigolf, G::fruitduel, G::basketball};
    const std::set<G> up_to_two = {G::flipside, G::chess, G::tictactoe, G::samething, G::pool};
    const std::set<G> party = {G::charades,   G::samething, G::moles,     G::snakes,
                               G::paintfight, G::impostor,  G::fruitduel, G::basketball};
    auto with = [](std::set<G> a, const std::set<G>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    std::set<G> not_party;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (!party.contains(static_cast<G>(i))) not_party.insert(static_cast<G>(i));
    }
    std::set<G> one_player = with(with(solo, always), up_to_two);
    std::set<G> two_players = with(with(always, up_to_two), {G::charades});
    std::set<G> many_players = with(always, {G::charades, G::impostor});

    struct Case {
        std::size_t players;
        bool filter_on;
        std::set<G> expected;
    };
    const Case cases[] = {
        {0, false, {}},         {1, false, not_party},   {2, false, {}},          {3, false, {}},
        {4, false, {}},         {5, false, {}},          {0, true, {}},           {1, true, one_player},
        {2, true, two_players}, {3, true, many_players}, {4, true, many_players}, {5, true, {}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(visible(each.players, each.filter_on), each.expected)
            << each.players << " players, filter " << each.filter_on;
    }
    EXPECT_EQ(not_party.size(), 18u);
    EXPECT_EQ(one_player.size(), 24u);
    EXPECT_EQ(two_players.size(), 15u);
    EXPECT_EQ(many_players.size(), 11u);
}

TEST(Routes, IdsRouteStringsAndRefusals) {
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const G kind = static_cast<G>(i);
        EXPECT_EQ(from_id(id(kind)), kind) << id(kind);
        EXPECT_EQ(route_string(static_cast<std::uint8_t>(i)), id(kind));
        EXPECT_EQ(from_route(id(kind)).has_value(), !is_party_game(kind)) << id(kind);
    }
    EXPECT_EQ(from_id("twentyfortyeight"), G::twentyfortyeight);
    for (const char* refused : {"Sudoku", " sudoku", "2048", "", "home"}) EXPECT_EQ(from_id(refused), std::nullopt);
    EXPECT_EQ(from_route("impostor"), std::nullopt);
    EXPECT_EQ(route_string(kHomeRoute), "");
    // Each game's id appears once: a duplicated id would open the wrong game.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < kGameCount; ++i) ids.insert(id(static_cast<G>(i)));
    EXPECT_EQ(ids.size(), kGameCount);
    std::set<G> ordered(kHomeOrder.begin(), kHomeOrder.end());
    EXPECT_EQ(ordered.size(), kGameCount);
}

TEST(Routes, PageArgumentsAndColours) {
    EXPECT_EQ(count_argument(G::chess), CountArgument::CountWhenFiltered);
    EXPECT_EQ(count_argument(G::flipside), CountArgument::CountWhenFiltered);
    EXPECT_EQ(count_argument(G::tictactoe), CountArgument::Count);
    EXPECT_EQ(count_argument(G::basketball), CountArgument::Count);
    EXPECT_EQ(count_argument(G::fruitmerge), CountArgument::None);
    EXPECT_EQ(count_argument(G::sudoku), CountArgument::None);
    EXPECT_EQ(game_color(G::solitaire), (qel_core::Rgba{0.03, 0.22, 0.14, 1.0}));
    EXPECT_EQ(game_color(G::dotsboxes), (qel_core::Rgba{1.0, 95 / 255.0, 87 / 255.0, 1.0}));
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
        EXPECT_TRUE(game->title && game->home_tile && game->open_screen) << game->id;
        GameEntry entry = game_entry(*kind);
        EXPECT_TRUE(entry.landed) << game->id;
        EXPECT_EQ(static_cast<bool>(entry.reset_records), static_cast<bool>(game->reset_records)) << game->id;
    }
    EXPECT_TRUE(seen.contains("twentyfortyeight"));
    EXPECT_TRUE(seen.contains("sudoku"));
    EXPECT_EQ(descriptor_of(G::fruitmerge), nullptr) << "a stand-in until it is built";
    EXPECT_FALSE(game_entry(G::fruitmerge).landed);
}

TEST(BuiltGames, RecordsAreResetInAFixedOrder) {
    EXPECT_EQ(record_keepers(), (std::vector<G>{G::fruitmerge, G::blockblast, G::breakout, G::charades, G::mines,
                                                G::pipes, G::sirtet, G::solitaire, G::sudoku, G::twentyfortyeight}));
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

// The stand-in tiles' titles read in every language the program speaks, not in English alone.
TEST(PendingTitles, EveryLocaleHasEveryTitle) {
    constexpr std::array<std::string_view, 13> locales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    const qel_localization::Catalog catalog{"quindle_pending", "en", detail::pending_entries};
    EXPECT_EQ(qel_localization::check_catalog(catalog, locales), std::vector<std::string>{});
    std::set<std::string_view> seen;
    for (const qel_localization::CatalogEntry& entry : detail::pending_entries) seen.insert(entry.locale);
    EXPECT_EQ(seen, (std::set<std::string_view>(locales.begin(), locales.end())));
    EXPECT_EQ(qel_localization::format_catalog(catalog, "de", "title_chess"), "Schach");
    EXPECT_EQ(qel_localization::format_catalog(catalog, "ja", "title_sudoku"), "数独");
}

// "10 %" keeps its number and its sign on one line: the space between them does not break.
TEST(GameTexts, APercentSignStaysWithItsNumber) {
    for (const qel_localization::CatalogEntry& entry : twentyfortyeight::detail::catalog_entries) {
        for (std::size_t at = entry.source.find(" %"); at != std::string_view::npos;
             at = entry.source.find(" %", at + 1)) {
            EXPECT_FALSE(at > 0 && entry.source[at - 1] >= '0' && entry.source[at - 1] <= '9')
                << entry.locale << ": " << entry.source.substr(at > 20 ? at - 20 : 0, 30);
        }
    }
}

}  // namespace
}  // namespace quindle
