#include "impostor/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace impostor {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(ImpostorCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(ImpostorTexts, BlankNamesShowThePlayersNumber) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = Game::new_game(4, 1);
        game.names = {"", "  \t", " Ana ", "\u00a0"};
        auto plain = [&](std::uint64_t i) { return qel_localization::without_isolation_marks(player_name(game, i)); };
        EXPECT_EQ(plain(0), "Player 1");
        EXPECT_EQ(plain(1), "Player 2");
        EXPECT_EQ(plain(2), " Ana ") << "a typed name is shown as typed";
        EXPECT_EQ(plain(3), "Player 4");
        EXPECT_EQ(qel_localization::without_isolation_marks(
                      qel_localization_ui::resolve(text("impostor_pass", "player", player_name(game, 2)))),
                  "Pass to  Ana ");
        EXPECT_THROW(player_name(game, 4), std::exception);
    });
}

}  // namespace
}  // namespace impostor
