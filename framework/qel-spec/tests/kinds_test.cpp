#include "qel_spec/kinds.hpp"

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

TEST(Kinds, IndexIsExactAndCaseSensitive) {
    EXPECT_EQ(kind_index("qel.container"), BuiltinKind::Container);
    EXPECT_EQ(kind_index("qel.label"), BuiltinKind::Label);
    EXPECT_EQ(kind_index("qel.canvas"), BuiltinKind::Canvas);
    EXPECT_EQ(kind_index("qel.inspector_pane"), BuiltinKind::InspectorPane);
    EXPECT_EQ(kind_index("qel.list_item"), BuiltinKind::ListItem);
    for (const char* other : {"qel.Label", "qel.labels", "", "qel.", "my.widget"}) {
        EXPECT_EQ(kind_index(other), kNoBuiltinKind) << other;
    }
}

TEST(Kinds, HeightForWidthOnlyForTextLikeAndForeignKinds) {
    for (const char* yes : {"qel.label", "qel.button", "qel.text_field", "qel.text_area", "qel.picker", "qel.tree",
                            "qel.list_item", "my.widget"}) {
        EXPECT_TRUE(kind_has_height_for_width(yes)) << yes;
    }
    for (const char* no : {"qel.container", "qel.canvas", "qel.scroll", "qel.toggle", "qel.split_pane"}) {
        EXPECT_FALSE(kind_has_height_for_width(no)) << no;
    }
}

TEST(Keys, FromName) {
    struct Case {
        std::string name;
        std::optional<Key> key;
    };
    const std::vector<Case> cases = {
        {"ArrowLeft", Key::named(Key::Tag::ArrowLeft)},
        {"Insert", Key::named(Key::Tag::Insert)},
        {"PageDown", Key::named(Key::Tag::PageDown)},
        {"Space", Key::of_character(U' ')},
        {"F12", Key::function_key(12)},
        {"F+5", Key::function_key(5)},
        {"F01", Key::function_key(1)},
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"F-1", std::nullopt},
        {"F++1", std::nullopt},
        {"F", Key::of_character(U'F')},
        {"7", Key::of_character(U'7')},
        {"\xc3\xa9", Key::of_character(U'\u00e9')},
        {"\xf0\x9f\x98\x80", Key::of_character(U'\U0001F600')},
        {"ab", std::nullopt},
        {"", std::nullopt},
        {"enter", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Key::from_name(c.name), c.key) << c.name;
}

TEST(Keys, DigitTextsAndPhases) {
    EXPECT_EQ(digit_text(U'0'), "0");
    EXPECT_EQ(digit_text(U'9'), "9");
    EXPECT_FALSE(digit_text(U'a'));
    EXPECT_FALSE(digit_text(U'\u0663'));  // other scripts' digits are not key names

    KeyInput input{std::string("a"), Key::of_character(U'a'), KeyPhase::Pressed, 4};
    KeyInput repeated = KeyInput(input).with_phase(KeyPhase::Repeated);
    EXPECT_EQ(repeated.text, "a");
    EXPECT_EQ(repeated.phase, KeyPhase::Repeated);
    KeyInput released = KeyInput(input).with_phase(KeyPhase::Released);
    EXPECT_FALSE(released.text.has_value());
    EXPECT_EQ(released.modifiers, 4);
}

}  // namespace
}  // namespace qel_spec
