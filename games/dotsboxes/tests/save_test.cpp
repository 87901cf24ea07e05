#include "dotsboxes/save.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"

namespace dotsboxes {
namespace {

std::string join(std::size_t n, const char* value) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + std::string(value);
    return text;
}

// A new one-human match as stored, with the members replaced or dropped as a case needs.
std::string document(const std::string& humans = "1", const std::string& scores = "[0,0,0,0]",
                     const std::string& edges = "[" + join(60, "-1") + "]", const std::string& tail = ",\"seed\":5") {
    return "{\"humans\":" + humans + ",\"count\":2,\"turn\":0,\"edges\":" + edges + ",\"boxes\":[" + join(25, "-1") +
           "],\"scores\":" + scores + ",\"delay\":0.6,\"last\":null,\"pulse\":1.0,\"finished\":false" + tail + "}";
}

TEST(DotsBoxesSave, ANewMatchIsWrittenCompactlyInMemberOrder) {
    EXPECT_EQ(qel_json::write(to_save(Game::create(1, 5))).value(), document());
}

TEST(DotsBoxesSave, RoundTripKeepsEverything) {
    Game game = Game::create(3, 0xfeedface12345678ull);
    testing::draw_lines(game, {0, 5, 30, 31, 7});
    game.tick(0.13);
    std::string text = qel_json::write(to_save(game)).value();
    auto read = qel_json::read<SavedMatch>(text);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_TRUE(is_valid(*read));
    EXPECT_EQ(from_save(*read), game);
}

TEST(DotsBoxesSave, LastMayBeLeftOutAndOtherMembersSkipped) {
    std::string text = document();
    text.replace(text.find("\"last\":null,"), 12, "\"extra\":[1,{}],");
    auto read = qel_json::read<SavedMatch>(text);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->last, std::nullopt);
    EXPECT_EQ(from_save(*read), Game::create(1, 5));
}

TEST(DotsBoxesSave, TheArrayFormHoldsElevenValues) {
    std::string values = "1,2,0,[" + join(60, "-1") + "],[" + join(25, "-1") + "],[0,0,0,0],0.6,null,1.0,false";
    auto read = qel_json::read<SavedMatch>("[" + values + ",5]");
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(from_save(*read), Game::create(1, 5));
    EXPECT_FALSE(qel_json::read<SavedMatch>("[" + values + "]").has_value());
}

TEST(DotsBoxesSave, UnreadableDocuments) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    std::string duplicate = document();
    duplicate.insert(1, "\"turn\":0,");
    for (const Case& c : {
             Case{"three scores", document("1", "[0,0,0]"), "expected an array of length 4"},
             Case{"five scores", document("1", "[0,0,0,0,0]"), "expected an array of length 4"},
             Case{"an edge of 200", document("1", "[0,0,0,0]", "[200]"), ""},
             Case{"humans 1.5", document("1.5"), ""},
             Case{"humans -1", document("-1"), ""},
             Case{"humans as a string", document("\"1\""), ""},
             Case{"no seed", document("1", "[0,0,0,0]", "[" + join(60, "-1") + "]", ""), "missing member \"seed\""},
             Case{"a member twice", duplicate, "appears twice"},
             Case{"text after the document", document() + " x", ""},
             Case{"not a document", "Dots", ""},
         }) {
        SCOPED_TRACE(c.name);
        auto read = qel_json::read<SavedMatch>(c.text);
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
    }
}

TEST(DotsBoxesSave, Validity) {
    const SavedMatch fresh = to_save(Game::create(1, 5));
    Game played = Game::create(2, 5);
    testing::draw_lines(played, {0, 5, 30, 31});
    const SavedMatch box = to_save(played);
    ASSERT_TRUE(is_valid(fresh));
    ASSERT_TRUE(is_valid(box));
    ASSERT_TRUE(is_valid(to_save(testing::board_with_free(2, {}))));
    // A last line past the board is harmless and kept readable.
    SavedMatch far_last = fresh;
    far_last.last = 200;
    EXPECT_TRUE(is_valid(far_last));

    struct Case {
        const char* name;
        SavedMatch saved;
    };
    std::vector<Case> cases;
    auto with = [&](const char* name, const SavedMatch& base, auto change) {
        SavedMatch saved = base;
        change(saved);
        cases.push_back({name, saved});
    };
    with("59 edges", fresh, [](SavedMatch& s) { s.edges.pop_back(); });
    with("26 boxes", fresh, [](SavedMatch& s) { s.boxes.push_back(-1); });
    with("an edge of player 3 with two players", fresh, [](SavedMatch& s) { s.edges[0] = 3; });
    with("an owner below -1", fresh, [](SavedMatch& s) { s.edges[0] = -2; });
    with("turn 2 of 2", fresh, [](SavedMatch& s) { s.turn = 2; });
    with("count 3 with two humans", box, [](SavedMatch& s) { s.count = 3; });
    with("count 2 with three humans", fresh, [](SavedMatch& s) { s.humans = 3; });
    with("no humans", fresh, [](SavedMatch& s) { s.humans = 0; });
    with("five humans", fresh, [](SavedMatch& s) { s.humans = 5, s.count = 5; });
    with("scores 10, 10, 6, 0", fresh, [](SavedMatch& s) { s.scores.values = {10, 10, 6, 0}; });
    with("an infinite delay", fresh, [](SavedMatch& s) { s.delay = INFINITY; });
    with("a NaN pulse", fresh, [](SavedMatch& s) { s.pulse = NAN; });
    with("a delay above 0.6", fresh, [](SavedMatch& s) { s.delay = 1e300; });
    with("a negative delay", fresh, [](SavedMatch& s) { s.delay = -0.1; });
    with("a pulse above 1", fresh, [](SavedMatch& s) { s.pulse = 1.5; });
    with("a negative pulse", fresh, [](SavedMatch& s) { s.pulse = -0.5; });
    with("a claimed box with a side missing", fresh, [](SavedMatch& s) { s.boxes[0] = 0, s.scores.values[0] = 1; });
    with("a closed box left free", fresh, [](SavedMatch& s) {
        for (std::uint32_t side : box_sides(0)) s.edges[side] = 0;
    });
    with("a score without its box", box, [](SavedMatch& s) { s.scores.values = {1, 0, 0, 0}; });
    with("a score for a player outside the match", box, [](SavedMatch& s) { s.scores.values[3] = 1; });
    with("finished with boxes free", fresh, [](SavedMatch& s) { s.finished = true; });
    with("every box claimed but not finished", to_save(testing::board_with_free(1, {})),
         [](SavedMatch& s) { s.finished = false, s.turn = 1, s.delay = 0; });
    for (const Case& c : cases) EXPECT_FALSE(is_valid(c.saved)) << c.name;
}

}  // namespace
}  // namespace dotsboxes
