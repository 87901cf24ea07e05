#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/documents.hpp"

namespace {

using chess::End;
using chess::Pace;
using chess::Reason;
using chess::Saved;

TEST(Documents, WritesTheExamplesExactly) {
    // Against the computer in Blitz after e2e4, made in 12.75 seconds.
    chess::Game blitz = chess::Game::fresh(1, Pace::Blitz);
    ASSERT_TRUE(blitz.play_text("e2e4"));
    blitz.remaining[0] -= 12.75;
    EXPECT_EQ(chess::write_saved(blitz.to_saved()).value(),
              R"({"players":1,"pace":"Blitz","remaining":[287.25,300.0],"moves":["e2e4"],"end":null})");

    // Two players without clocks; Black mated on the fourth half-move.
    chess::Game mated = chess::Game::fresh(2, Pace::Untimed);
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) ASSERT_TRUE(mated.play_text(m));
    EXPECT_EQ(chess::write_saved(mated.to_saved()).value(),
              R"({"players":2,"pace":"Untimed","remaining":[0.0,0.0],"moves":["f2f3","e7e5","g2g4","d8h4"],)"
              R"("end":{"winner":1,"reason":"Mate"}})");

    // A draw is written with its null winner; every reason by its name.
    Saved drawn{2, Pace::Rapid, chess::Clocks{{600.5, 1e-3}}, {}, End{std::nullopt, Reason::SeventyFive}};
    EXPECT_EQ(chess::write_saved(drawn).value(), R"({"players":2,"pace":"Rapid","remaining":[600.5,0.001],"moves":[],)"
                                                 R"("end":{"winner":null,"reason":"SeventyFive"}})");
    EXPECT_EQ(chess::write_saved(std::nullopt).value(), "null");

    gamekit::GameSettings settings{true, false, true};
    EXPECT_EQ(chess::write_settings(settings), R"({"sounds":true,"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(chess::write_flip(true), "true");
    EXPECT_EQ(chess::write_flip(false), "false");
}

TEST(Documents, EscapesTexts) {
    Saved odd{1, Pace::Untimed, {}, {"a\"b\\c", std::string("\b\t\n\f\r\x01\x1f", 7), "é/"}, std::nullopt};
    EXPECT_EQ(
        chess::write_saved(odd).value(),
        R"({"players":1,"pace":"Untimed","remaining":[0.0,0.0],"moves":["a\"b\\c","\b\t\n\f\r\u0001\u001f","é/"],"end":null})");
    auto read = chess::read_saved(chess::write_saved(odd).value());
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(**read, odd);
    // A text that is not UTF-8 does not write.
    Saved broken{1, Pace::Untimed, {}, {std::string("\xff")}, std::nullopt};
    EXPECT_FALSE(chess::write_saved(broken));
}

TEST(Documents, WholeClocksKeepTheirFraction) {
    Saved s{1, Pace::Blitz, chess::Clocks{{300.0, 1.0}}, {}, std::nullopt};
    std::string text = chess::write_saved(s).value();
    EXPECT_NE(text.find("[300.0,1.0]"), std::string::npos) << text;
}

TEST(Documents, ReadsWhatTheRulesAllow) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Saved> expected;
    };
    const Case cases[] = {
        {"null", "null", std::nullopt},
        {"null_in_whitespace", " \t\r\nnull\n ", std::nullopt},
        {"no_end", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[]})",
         Saved{1, Pace::Blitz, chess::Clocks{{300.0, 300.0}}, {}, std::nullopt}},
        {"any_order_and_whitespace",
         "{ \"moves\" : [ \"e2e4\" ] ,\n\t\"end\":null, \"remaining\":[1.5, 2e2],\r\n \"pace\":\"Rapid\",\"players\":2 "
         "}",
         Saved{2, Pace::Rapid, chess::Clocks{{1.5, 200.0}}, {"e2e4"}, std::nullopt}},
        {"unknown_members",
         R"({"comment":[1,{"x":2}],"players":1,"pace":"Untimed","remaining":[0,0],)"
         R"("moves":[],"end":{"note":"x","reason":"Agreement"},"zz":null})",
         Saved{1, Pace::Untimed, {}, {}, End{std::nullopt, Reason::Agreement}}},
        {"end_without_winner",
         R"({"players":2,"pace":"Untimed","remaining":[0,0],"moves":[],)"
         R"("end":{"reason":"Resigned"}})",
         Saved{2, Pace::Untimed, {}, {}, End{std::nullopt, Reason::Resigned}}},
        {"winner_beyond_one_reads",
         R"({"players":3,"pace":"Untimed","remaining":[0,0],"moves":[],)"
         R"("end":{"winner":7,"reason":"Flag"}})",
         Saved{3, Pace::Untimed, {}, {}, End{7, Reason::Flag}}},
    };
    for (const Case& c : cases) {
        auto read = chess::read_saved(c.text);
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        EXPECT_EQ(*read, c.expected) << c.name;
    }
    // Players 3 reads, but is never resumed.
    EXPECT_FALSE(chess::Game::from_saved(*chess::read_saved(cases[6].text).value(), 2));
}

TEST(Documents, RefusesMalformedSavedGames) {
    struct Case {
        const char* name;
        std::string text;
        const char* names;  // a word the error must contain, or ""
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"not_json", "players=1", ""},
        {"trailing_text", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[]} x)", ""},
        {"two_documents", R"(null null)", ""},
        {"comma_before_brace", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],})", ""},
        {"comma_before_bracket", R"({"players":1,"pace":"Blitz","remaining":[300,300,],"moves":[]})", ""},
        {"repeated_member", R"({"players":1,"players":1,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        // A member nothing reads is skipped whatever names it repeats, but not past broken grammar.
        {"broken_in_skipped", R"({"x":{"a":1,},"players":1,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"missing_players_and_pace", R"({"remaining":[300,300],"moves":[]})", "players"},
        {"missing_pace", R"({"players":1,"remaining":[300,300],"moves":[]})", "pace"},
        {"missing_remaining", R"({"players":1,"pace":"Blitz","moves":[]})", "remaining"},
        {"missing_moves", R"({"players":1,"pace":"Blitz","remaining":[300,300]})", "moves"},
        {"players_fraction", R"({"players":1.0,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"players_exponent", R"({"players":1e0,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"players_negative", R"({"players":-1,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"players_text", R"({"players":"1","pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"players_null", R"({"players":null,"pace":"Blitz","remaining":[300,300],"moves":[]})", ""},
        {"pace_case", R"({"players":1,"pace":"blitz","remaining":[300,300],"moves":[]})", "blitz"},
        {"pace_number", R"({"players":1,"pace":1,"remaining":[300,300],"moves":[]})", ""},
        {"one_clock", R"({"players":1,"pace":"Blitz","remaining":[300],"moves":[]})", "two"},
        {"three_clocks", R"({"players":1,"pace":"Blitz","remaining":[300,300,300],"moves":[]})", "two"},
        {"null_clock", R"({"players":1,"pace":"Blitz","remaining":[300,null],"moves":[]})", ""},
        {"clocks_null", R"({"players":1,"pace":"Blitz","remaining":null,"moves":[]})", ""},
        {"clock_text", R"({"players":1,"pace":"Blitz","remaining":["300",300],"moves":[]})", ""},
        {"huge_clock", R"({"players":1,"pace":"Blitz","remaining":[1e999,300],"moves":[]})", ""},
        {"move_number", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":["e2e4",5]})", ""},
        {"moves_null", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":null})", ""},
        {"end_number", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":5})", ""},
        {"end_without_reason", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":{}})", "reason"},
        {"reason_case", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":{"reason":"mate"}})", ""},
        {"winner_negative",
         R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":{"winner":-1,"reason":"Mate"}})", ""},
        {"winner_fraction",
         R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":{"winner":0.5,"reason":"Mate"}})", ""},
        {"winner_text",
         R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":[],"end":{"winner":"0","reason":"Mate"}})", ""},
        {"bad_escape", R"({"players":1,"pace":"Blitz","remaining":[300,300],"moves":["e2\e4"]})", ""},
        {"raw_control", "{\"players\":1,\"pace\":\"Blitz\",\"remaining\":[300,300],\"moves\":[\"e2\x01\"]}", ""},
        {"array_document", "[1,\"Blitz\",[300,300],[]]", ""},
        {"deep", std::string(1000, '[') + std::string(1000, ']'), ""},
    };
    for (const Case& c : cases) {
        auto read = chess::read_saved(c.text);
        ASSERT_FALSE(read) << c.name;
        EXPECT_FALSE(read.error().message.empty()) << c.name;
        if (*c.names) {
            EXPECT_NE(read.error().message.find(c.names), std::string::npos) << c.name << ": " << read.error().message;
        }
    }
}

TEST(Documents, DamagedTextNeverCrashes) {
    // Every cut of a real document, and every single byte of it replaced by a few others, reads or is
    // refused; whatever reads can be given to the restore, which refuses or restores.
    const std::string text =
        R"({"players":2,"pace":"Rapid","remaining":[598.5,604.25],"moves":["e2e4","e7e5","g1f3","b8c6"],)"
        R"("end":{"winner":null,"reason":"Agreement"}})";
    auto check = [](const std::string& damaged) {
        auto read = chess::read_saved(damaged);
        if (read && *read) (void)chess::Game::from_saved(**read, 2);
    };
    for (std::size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(chess::read_saved(text.substr(0, n))) << n;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (char c : {'\0', '"', '{', ']', '9', '-', 'x', '\xff'}) {
            std::string damaged = text;
            damaged[i] = c;
            check(damaged);
        }
    }
}

TEST(Documents, SettingsAndBoardTurn) {
    auto settings = chess::read_settings(R"({"vibrations":false,"instructions_shown":false})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, (gamekit::GameSettings{true, false, false}));
    EXPECT_FALSE(chess::read_settings("{}"));
    EXPECT_FALSE(chess::read_settings(R"({"vibrations":0,"instructions_shown":false})"));
    EXPECT_FALSE(chess::read_settings(R"({"sounds":true,"vibrations":false})"));

    EXPECT_EQ(chess::read_flip("  true \n"), true);
    EXPECT_EQ(chess::read_flip("false"), false);
    for (const char* bad : {"1", "\"true\"", "True", "null", "", "true false"})
        EXPECT_FALSE(chess::read_flip(bad)) << bad;
}

}  // namespace
