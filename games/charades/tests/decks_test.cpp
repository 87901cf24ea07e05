#include "charades/decks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace charades {
namespace {

TEST(CharadesDeckLocale, ChoosesOneOfTheThirteenCodes) {
    struct Case {
        std::string_view tag;
        std::string_view code;
    };
    const std::vector<Case> cases = {
        {"pt_BR", "pt-BR"},
        {"PT-br", "pt-BR"},
        {"en-US", "en"},
        {"fr-u-ca-gregory", "fr"},
        {"de-DE-u-co-phonebk", "de"},
        {"ja_JP.UTF-8", "ja"},
        {"EN", "en"},
        {"zh-CN", "zh-CN"},
        {"zh-TW", "en"},
        {"zh-Hans-CN", "en"},
        {"zh", "en"},
        {"pt", "en"},
        {"sr-Latn", "en"},
        {"", "en"},
        {"ko-KR", "ko"},
        {"ar_EG", "ar"},
    };
    for (const Case& each : cases) EXPECT_EQ(deck_locale(each.tag), each.code) << "tag \"" << each.tag << "\"";
}

TEST(CharadesDeckText, DirectivesCommentsAndLineEnds) {
    Deck deck = parse_deck("pets",
                           "# title: Cats\n#title:Dogs\n# Title: ignored\n#blurb:   Furry friends  \n"
                           "  Tabby \t\n\n# a comment\nBeagle\r\nTabby\nlast line without end");
    EXPECT_EQ(deck.title, "Dogs");
    EXPECT_EQ(deck.blurb, "Furry friends");
    EXPECT_EQ(deck.words, (std::vector<std::string>{"Tabby", "Beagle", "Tabby", "last line without end"}));
    EXPECT_EQ(deck.id, "pets");

    // No title, or an empty one, shows the id; no blurb leaves it empty; CR LF reads as LF.
    Deck bare = parse_deck("birds", "# title:\r\nRobin\r\nWren\r\n");
    EXPECT_EQ(bare.title, "birds");
    EXPECT_EQ(bare.blurb, "");
    EXPECT_EQ(bare.words, (std::vector<std::string>{"Robin", "Wren"}));
    EXPECT_EQ(parse_deck("empty", "").card_count(), 0u);
    // Unicode white space trims too (a no-break space and an ideographic space).
    EXPECT_EQ(parse_deck("x", "\u00a0Katze\u3000\n").words, (std::vector<std::string>{"Katze"}));
}

TEST(CharadesDeckOrder, RankThenBytes) {
    EXPECT_TRUE(deck_id_before("animals", "food"));
    EXPECT_TRUE(deck_id_before("getting-around", "wardrobe"));
    EXPECT_TRUE(deck_id_before("wardrobe", "pets"));
    EXPECT_TRUE(deck_id_before("birds", "pets"));
    EXPECT_TRUE(deck_id_before("pet", "pets"));
    EXPECT_FALSE(deck_id_before("pets", "pet"));
    EXPECT_FALSE(deck_id_before("food", "food"));
    EXPECT_EQ(deck_rank("wardrobe"), 20u);
    EXPECT_EQ(deck_rank("pets"), 21u);
}

TEST(CharadesDeckLoading, UnknownCodesGiveNoDecks) {
    EXPECT_TRUE(load_decks("pt-br").empty());
    EXPECT_TRUE(load_decks("xx").empty());
    std::vector<Deck> german = load_decks("de");
    ASSERT_EQ(german.size(), 2u);
    EXPECT_EQ(german[0].id, "animals");
    EXPECT_EQ(german[1].id, "food");
}

struct Expected {
    std::string_view id;
    std::string_view title;
    std::string_view blurb;
    std::size_t cards;
};

const std::vector<Expected> kEnglish = {
    {"animals", "Animals", "From aardvarks to zebras.", 221},
    {"food", "Food & Drink", "Everything from breakfast to dessert.", 203},
    {"act-it-out", "Act It Out", "No words allowed. Your friends act, you guess.", 181},
    {"household", "Around the House", "The things you walk past every day.", 184},
    {"jobs", "Jobs", "Who does what, from astronaut to zookeeper.", 154},
    {"sports", "Sports & Games", "Played on fields, courts, boards and playgrounds.", 147},
    {"places", "Places", "Countries, cities, landmarks, and the places in between.", 220},
    {"movies", "Movies", "Famous films, old and new.", 150},
    {"characters", "Famous Characters", "Heroes and villains from fairy tales, legends and classic books.", 135},
    {"history", "History", "People who changed the world and are remembered for it.", 141},
    {"music", "Music", "Instruments, styles, and everything that makes a show.", 128},
    {"science", "Science & Nature", "Space, weather, the living world, and the lab.", 142},
    {"kids", "Kids", "Easy words for the youngest players.", 159},
    {"myths", "Myths & Magic", "Gods, monsters, and the things of legend.", 126},
    {"hobbies", "Hobbies", "What people do when nobody is making them.", 118},
    {"sayings", "Sayings", "Idioms and proverbs. Explain them without saying them.", 141},
    {"celebrations", "Celebrations", "Holidays, parties and festivals around the world.", 121},
    {"feelings", "Feelings", "Show it on your face. No words, no sounds.", 120},
    {"technology", "Technology", "Gadgets, the internet, and the machines we used to have.", 128},
    {"getting-around", "Getting Around", "Everything that moves people, and the trouble along the way.", 119},
    {"wardrobe", "Wardrobe", "Things to wear, from head to toe.", 112},
};

struct LocaleDecks {
    std::string_view code;
    std::string_view animals_title;
    std::size_t animals;
    std::string_view food_title;
    std::size_t food;
};

const std::vector<LocaleDecks> kOthers = {
    {"ar", "الحيوانات", 120, "الطعام", 110}, {"de", "Tiere", 120, "Essen", 110},
    {"es", "Animales", 120, "Comida", 110},  {"fr", "Animaux", 120, "Nourriture", 110},
    {"hi", "जानवर", 121, "खाना", 113},       {"id", "Hewan", 120, "Makanan", 112},
    {"it", "Animali", 120, "Cibo", 110},     {"ja", "動物", 120, "食べ物", 110},
    {"ko", "동물", 122, "음식", 110},        {"pt-BR", "Animais", 120, "Comida", 110},
    {"ru", "Животные", 120, "Еда", 110},     {"zh-CN", "动物", 121, "食物", 110},
};

// Every shipped text: a title and a blurb line, then one card per line, each line ending, with no
// blank lines, comments or carriage returns; and no card twice in a deck.
void expect_shipped_shape(std::string_view code, const DeckSource& source) {
    SCOPED_TRACE(std::string(code) + "/" + std::string(source.id));
    std::string_view text = source.text;
    ASSERT_TRUE(text.starts_with("# title: ")) << "no title line";
    EXPECT_TRUE(text.ends_with("\n"));
    EXPECT_EQ(text.find('\r'), std::string_view::npos);
    EXPECT_EQ(text.find("\n\n"), std::string_view::npos);
    std::size_t second = text.find('\n') + 1;
    EXPECT_TRUE(text.substr(second).starts_with("# blurb: "));
    std::size_t cards_start = text.find('\n', second) + 1;
    EXPECT_EQ(text.find('#', cards_start), std::string_view::npos) << "a comment among the cards";
    Deck deck = parse_deck(source.id, text);
    EXPECT_FALSE(deck.blurb.empty());
    std::set<std::string> seen;
    for (const std::string& word : deck.words) {
        EXPECT_TRUE(seen.insert(word).second) << "repeated card \"" << word << "\"";
        if (code == "ja" || code == "ko" || code == "zh-CN") {
            EXPECT_EQ(word.find(' '), std::string::npos) << "a space in \"" << word << "\"";
        }
    }
}

TEST(CharadesShippedDecks, EveryLocaleEveryDeckParsesInShape) {
    std::span<const DeckLocale> table = deck_table();
    std::vector<std::string_view> codes;
    for (const DeckLocale& locale : table) codes.push_back(locale.code);
    EXPECT_EQ(codes, (std::vector<std::string_view>{"ar", "de", "en", "es", "fr", "hi", "id", "it", "ja", "ko", "pt-BR",
                                                    "ru", "zh-CN"}));
    for (const DeckLocale& locale : table) {
        for (const DeckSource& source : locale.decks) expect_shipped_shape(locale.code, source);
    }
}

TEST(CharadesShippedDecks, EnglishDecksInRankOrderWithTheirCounts) {
    std::vector<Deck> decks = load_decks("en");
    ASSERT_EQ(decks.size(), kEnglish.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        SCOPED_TRACE(std::string(kEnglish[i].id));
        EXPECT_EQ(decks[i].id, kEnglish[i].id);
        EXPECT_EQ(decks[i].title, kEnglish[i].title);
        EXPECT_EQ(decks[i].blurb, kEnglish[i].blurb);
        EXPECT_EQ(decks[i].card_count(), kEnglish[i].cards);
        total += decks[i].card_count();
    }
    EXPECT_EQ(total, 3150u);
}

TEST(CharadesShippedDecks, OtherLocalesHoldAnimalsAndFood) {
    for (const LocaleDecks& expected : kOthers) {
        SCOPED_TRACE(std::string(expected.code));
        std::vector<Deck> decks = load_decks(expected.code);
        ASSERT_EQ(decks.size(), 2u);
        EXPECT_EQ(decks[0].id, "animals");
        EXPECT_EQ(decks[0].title, expected.animals_title);
        EXPECT_EQ(decks[0].card_count(), expected.animals);
        EXPECT_EQ(decks[1].id, "food");
        EXPECT_EQ(decks[1].title, expected.food_title);
        EXPECT_EQ(decks[1].card_count(), expected.food);
    }
}

}  // namespace
}  // namespace charades
