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

// The player's name is a whole phrase ("Игрок 1", or a typed name) that Russian cannot decline, so
// the texts that carry it leave it in the nominative, apart from the words around it.
TEST(ImpostorTexts, RussianTextsNameThePlayerOnce) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("ru");
        Game game = Game::new_game(3, 1);
        game.names = {"", "Маша", ""};
        struct Case {
            const char* key;
            std::uint64_t player;
            const char* shown;
        };
        for (const Case& c :
             {Case{"impostor_word_for", 0, "Игрок 1, ваше слово"}, Case{"impostor_word_for", 1, "Маша, ваше слово"},
              Case{"impostor_pass", 2, "Передайте устройство: Игрок 3"},
              Case{"impostor_confirm", 0, "Ваш выбор — Игрок 1?"}}) {
            EXPECT_EQ(qel_localization::without_isolation_marks(
                          qel_localization_ui::resolve(text(c.key, "player", player_name(game, c.player)))),
                      c.shown)
                << c.key;
        }
    });
}

}  // namespace
}  // namespace impostor
