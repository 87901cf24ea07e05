#include "impostor/words.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "impostor/documents.hpp"
#include "impostor/shipped_assets.hpp"
#include "qel_spec/text.hpp"

namespace impostor {
namespace {

TEST(ImpostorWordList, EachLanguageReadsItsFile) {
    EXPECT_EQ(word_list_asset(0), "impostor/english.json");
    EXPECT_EQ(word_list_asset(3), "impostor/german.json");
    EXPECT_EQ(word_list_asset(5), "impostor/portuguese.json");
    EXPECT_EQ(word_list_asset(99), "impostor/portuguese.json");
}

TEST(ImpostorWordList, ReadsCategoriesInFileOrder) {
    auto list = parse_word_list(
        R"( [{"words":["a","b"],"title":"Z","id":9,"description":"skipped"},{"id":2,"title":"Y","words":[]}] )");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], (Category{9, "Z", {"a", "b"}}));
    EXPECT_EQ((*list)[1], (Category{2, "Y", {}}));
    EXPECT_EQ(parse_word_list("[]").value(), std::vector<Category>{});
}

TEST(ImpostorWordList, AFaultAnywhereRejectsTheWholeFile) {
    const std::string good = R"({"id":1,"title":"T","words":["w"]})";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"an object on top", good},
        {"negative id", "[" + good + R"(,{"id":-1,"title":"T","words":["w"]}])"},
        {"fractional id", R"([{"id":2.5,"title":"T","words":["w"]}])"},
        {"no words key", "[" + good + R"(,{"id":2,"title":"T"}])"},
        {"a word that is not a string", R"([{"id":1,"title":"T","words":[3]}])"},
        {"a key twice", R"([{"id":1,"id":2,"title":"T","words":["w"]}])"},
        {"text after the array", "[" + good + "] x"},
        {"not JSON", "words"},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_word_list(c.text)) << c.name;
}

TEST(ImpostorWordList, CategorySwitchesKeepOneEnabled) {
    std::vector<std::uint64_t> only = {3};
    EXPECT_FALSE(switch_category(only, 3, false)) << "the last one goes back on";
    EXPECT_EQ(only, std::vector<std::uint64_t>{3});
    EXPECT_TRUE(switch_category(only, 3, true));
    EXPECT_EQ(only, std::vector<std::uint64_t>{3});

    std::vector<std::uint64_t> two = {3, 5};
    EXPECT_TRUE(switch_category(two, 3, false));
    EXPECT_EQ(two, std::vector<std::uint64_t>{5});
    EXPECT_TRUE(switch_category(two, 3, true));
    EXPECT_EQ(two, (std::vector<std::uint64_t>{5, 3}));
    EXPECT_TRUE(switch_category(two, 8, false)) << "an id not enabled changes nothing";
    EXPECT_EQ(two, (std::vector<std::uint64_t>{5, 3}));
}

// Every shipped list reads with the game's own reader, holds the same twelve categories with ids 1
// to 12 in order, and every category has enough distinct, non-empty words for rounds to vary.
TEST(ImpostorWordList, EveryShippedListReadsAndHoldsTheTwelveCategories) {
    ASSERT_EQ(kShippedData.size(), kWordListAssets.size());
    for (std::string_view asset : kWordListAssets) {
        std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/" + std::string(asset));
        ASSERT_TRUE(file) << asset;
        std::stringstream bytes;
        bytes << file.rdbuf();
        auto list = parse_word_list(bytes.str());
        ASSERT_TRUE(list) << asset << ": " << list.error();
        ASSERT_EQ(list->size(), 12u) << asset;
        std::set<std::string> titles;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Category& category = (*list)[i];
            EXPECT_EQ(category.id, i + 1) << asset;
            EXPECT_FALSE(category.title.empty()) << asset;
            // A round of any word is one a stored match resumes with.
            EXPECT_LE(qel_spec::count_scalars(category.title), kLongestWord) << asset << ": " << category.title;
            EXPECT_TRUE(titles.insert(category.title).second) << asset << ": " << category.title;
            EXPECT_GE(category.words.size(), 30u) << asset << ": " << category.title;
            std::set<std::string> seen;
            for (const std::string& word : category.words) {
                EXPECT_FALSE(word.empty()) << asset << ": " << category.title;
                EXPECT_LE(qel_spec::count_scalars(word), kLongestWord) << asset << ": " << word;
                EXPECT_NE(word.front(), ' ') << asset << ": " << word;
                EXPECT_NE(word.back(), ' ') << asset << ": " << word;
                EXPECT_TRUE(seen.insert(word).second) << asset << ": " << category.title << " repeats " << word;
            }
        }
    }
}

}  // namespace
}  // namespace impostor
