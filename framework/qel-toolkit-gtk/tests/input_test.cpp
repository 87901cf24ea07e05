// Key naming, the recognisers' arithmetic and the pressed-key table, without a display.

#include "qel_toolkit_gtk/input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "qel_toolkit_gtk/events.hpp"

namespace qel_toolkit_gtk::input {
namespace {

using qel_core::NativeEvent;
using qel_core::event::GesturePhase;
using qel_spec::Key;
using qel_spec::KeyInput;
using qel_spec::KeyPhase;
namespace event = qel_core::event;

const auto kNone = GdkModifierType(0);

TEST(KeyNaming, NamesKeysByTheTable) {
    struct Row {
        const char* name;
        guint keyval;
        GdkModifierType state;
        std::optional<KeyInput> expected;
    };
    const Row rows[] = {
        {"control c: the letter, no text", GDK_KEY_c, GDK_CONTROL_MASK,
         KeyInput{std::nullopt, Key::of_character(U'c'), KeyPhase::Pressed, 10}},
        {"shift a: the shifted letter with its text", GDK_KEY_A, GDK_SHIFT_MASK,
         KeyInput{"A", Key::of_character(U'A'), KeyPhase::Pressed, 1}},
        {"alt x: no text", GDK_KEY_x, GDK_ALT_MASK,
         KeyInput{std::nullopt, Key::of_character(U'x'), KeyPhase::Pressed, 4}},
        {"super a: not reported", GDK_KEY_a, GDK_SUPER_MASK, std::nullopt},
        {"meta a: not reported", GDK_KEY_a, GDK_META_MASK, std::nullopt},
        {"keypad left is ArrowLeft", GDK_KEY_KP_Left, kNone,
         KeyInput{std::nullopt, Key::named(Key::Tag::ArrowLeft), KeyPhase::Pressed, 0}},
        {"keypad enter is Enter", GDK_KEY_KP_Enter, kNone,
         KeyInput{std::nullopt, Key::named(Key::Tag::Enter), KeyPhase::Pressed, 0}},
        {"left tab is Tab", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK,
         KeyInput{std::nullopt, Key::named(Key::Tag::Tab), KeyPhase::Pressed, 1}},
        {"backspace and delete differ", GDK_KEY_BackSpace, kNone,
         KeyInput{std::nullopt, Key::named(Key::Tag::Backspace), KeyPhase::Pressed, 0}},
        {"F12", GDK_KEY_F12, kNone, KeyInput{std::nullopt, Key::function_key(12), KeyPhase::Pressed, 0}},
        {"space carries its text", GDK_KEY_space, kNone, KeyInput{" ", Key::of_character(U' '), KeyPhase::Pressed, 0}},
        {"e acute", GDK_KEY_eacute, kNone, KeyInput{"\u00e9", Key::of_character(U'\u00e9'), KeyPhase::Pressed, 0}},
        {"a bare modifier is no key", GDK_KEY_Shift_L, GDK_SHIFT_MASK, std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(key_name(row.keyval, row.state), row.expected) << row.name;
}

TEST(KeyNaming, HandlerNodesHearEveryKeyAGameUsesButNotTheWindowsOwn) {
    struct Row {
        const char* name;
        guint keyval;
        GdkModifierType state;
        std::optional<KeyInput> expected;
    };
    auto character = [](char32_t c, std::uint8_t modifiers = 0) {
        return KeyInput{std::nullopt, Key::of_character(c), KeyPhase::Pressed, modifiers};
    };
    auto named = [](Key::Tag tag, std::uint8_t modifiers = 0) {
        return KeyInput{std::nullopt, Key::named(tag), KeyPhase::Pressed, modifiers};
    };
    const Row rows[] = {
        {"a letter", GDK_KEY_f, kNone, character(U'f')},
        {"a shifted letter types its capital", GDK_KEY_L, GDK_SHIFT_MASK, character(U'L', 1)},
        {"a digit", GDK_KEY_5, kNone, character(U'5')},
        {"a letter of another script", GDK_KEY_Cyrillic_ef, kNone, character(U'\u0444')},
        {"Space", GDK_KEY_space, kNone, character(U' ')},
        {"Enter", GDK_KEY_Return, kNone, named(Key::Tag::Enter)},
        {"keypad Enter", GDK_KEY_KP_Enter, kNone, named(Key::Tag::Enter)},
        {"Escape", GDK_KEY_Escape, kNone, named(Key::Tag::Escape)},
        {"Backspace", GDK_KEY_BackSpace, kNone, named(Key::Tag::Backspace)},
        {"Delete", GDK_KEY_Delete, kNone, named(Key::Tag::Delete)},
        {"keypad Delete", GDK_KEY_KP_Delete, kNone, named(Key::Tag::Delete)},
        {"Home", GDK_KEY_Home, kNone, named(Key::Tag::Home)},
        {"Page Down", GDK_KEY_Page_Down, kNone, named(Key::Tag::PageDown)},
        {"an arrow with Control", GDK_KEY_Left, GDK_CONTROL_MASK, named(Key::Tag::ArrowLeft, 10)},
        {"a keypad arrow", GDK_KEY_KP_Down, kNone, named(Key::Tag::ArrowDown)},
        // Tab moves the focus, the function keys belong to the window (F10 opens its menu), and a key
        // with Control or Alt is a shortcut.
        {"Tab", GDK_KEY_Tab, kNone, std::nullopt},
        {"Shift+Tab", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, std::nullopt},
        {"F10", GDK_KEY_F10, kNone, std::nullopt},
        {"Control+Q", GDK_KEY_q, GDK_CONTROL_MASK, std::nullopt},
        {"Control+Enter", GDK_KEY_Return, GDK_CONTROL_MASK, std::nullopt},
        {"Alt+Space", GDK_KEY_space, GDK_ALT_MASK, std::nullopt},
        {"Control+5", GDK_KEY_5, GDK_CONTROL_MASK, std::nullopt},
        {"a bare modifier", GDK_KEY_Shift_L, GDK_SHIFT_MASK, std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(handler_key_name(row.keyval, row.state), row.expected) << row.name;
}

TEST(KeyNaming, TheCoresEventNamesTheKeyOrCarriesTheCommittedText) {
    EXPECT_EQ(key_event(*key_name(GDK_KEY_F5, kNone)).as<event::Key>()->name, "F5");
    EXPECT_EQ(key_event(*key_name(GDK_KEY_c, GDK_CONTROL_MASK)).as<event::Key>()->name, "c");
    KeyInput commit{"ab", Key::of_character(0), KeyPhase::Pressed, 0};
    EXPECT_EQ(key_event(commit).as<event::Key>()->name, "ab");
}

class Recorded : public ::testing::Test {
protected:
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events.emplace_back(target, std::move(e)); });
    }
    void TearDown() override { replace_event_sink(nullptr); }
    std::vector<event::Key> keys() const {
        std::vector<event::Key> out;
        for (const auto& [target, e] : events) {
            if (const auto* key = e.as<event::Key>()) out.push_back(*key);
        }
        return out;
    }
    std::vector<std::pair<std::uint64_t, NativeEvent>> events;
};

TEST_F(Recorded, PressedKeysPairReleasesWithReportedPressesOnly) {
    PressedKeys pressed;
    pressed.report_down(7, 38, *key_name(GDK_KEY_a, kNone), pressed.held(38));
    pressed.report_down(7, 38, *key_name(GDK_KEY_a, kNone), pressed.held(38));  // auto-repeat
    pressed.report_up(7, 38, GDK_SHIFT_MASK);
    pressed.report_up(7, 38, kNone);  // already released
    pressed.report_up(7, 40, kNone);  // never reported
    pressed.report_down(7, 39, *key_name(GDK_KEY_s, kNone), pressed.held(39));
    pressed.clear();  // focus went elsewhere
    pressed.report_up(7, 39, kNone);
    EXPECT_EQ(keys(), (std::vector<event::Key>{{"a", 0, KeyPhase::Pressed},
                                               {"a", 0, KeyPhase::Repeated},
                                               {"a", 1, KeyPhase::Released},
                                               {"s", 0, KeyPhase::Pressed}}));
}

TEST(Rotation, StepsTakeTheShortWayAcrossHalfATurn) {
    constexpr double pi = std::numbers::pi;
    EXPECT_NEAR(rotation_step(0.2, 0.1), 0.1, 1e-12);
    EXPECT_NEAR(rotation_step(-pi + 0.1, pi - 0.1), 0.2, 1e-12);
    EXPECT_NEAR(rotation_step(pi - 0.1, -pi + 0.1), -0.2, 1e-12);
    EXPECT_EQ(scroll_factor(GDK_SCROLL_UNIT_WHEEL), 40.0);
    EXPECT_EQ(scroll_factor(GDK_SCROLL_UNIT_SURFACE), 1.0);
}

std::vector<event::Drag> drags(const PanStep& step) {
    std::vector<event::Drag> out;
    for (const NativeEvent& e : step.events) {
        if (e.kind == qel_core::EventKind::Drag) out.push_back(*e.as<event::Drag>());
    }
    return out;
}

auto no_velocity() {
    return []() -> std::optional<std::pair<double, double>> { return std::nullopt; };
}

TEST(Pan, AnAxisLockedPanDeniesTheOtherAxisAndAcceptsTies) {
    PanRecogniser pan;
    EXPECT_TRUE(pan.begin(10, 10, PanAxis::Horizontal).events.empty());
    EXPECT_TRUE(pan.update(1, 1.5).events.empty());  // inside the dead zone
    PanStep denied = pan.update(3, 9.5);
    EXPECT_EQ(denied.claim, PanStep::Claim::Deny);
    EXPECT_TRUE(denied.events.empty());
    EXPECT_TRUE(pan.update(40, 0).events.empty());
    EXPECT_TRUE(pan.end(40, 0, no_velocity()).events.empty());

    pan.begin(10, 10, PanAxis::Horizontal);
    PanStep tie = pan.update(4, 4);
    EXPECT_EQ(tie.claim, PanStep::Claim::Claim);
    EXPECT_EQ(drags(tie),
              (std::vector<event::Drag>{{10, 10, 0, 0, GesturePhase::Began}, {14, 14, 4, 4, GesturePhase::Changed}}));
}

TEST(Pan, AFreePanBeginsAtOnceAndAFlingReportsItsVelocityBeforeTheEnd) {
    PanRecogniser pan;
    EXPECT_EQ(drags(pan.begin(5, 6, PanAxis::Free)), (std::vector<event::Drag>{{5, 6, 0, 0, GesturePhase::Began}}));
    EXPECT_EQ(pan.update(1, 0).claim, PanStep::Claim::None);
    EXPECT_EQ(pan.update(3, 0).claim, PanStep::Claim::Claim);
    pan.swipe(300, -20);
    PanStep end = pan.end(8, 1, no_velocity());
    ASSERT_EQ(end.events.size(), 2u);
    EXPECT_EQ(end.events[0].kind, qel_core::EventKind::VelocityHint);
    EXPECT_EQ(*end.events[0].as<event::Velocity>(), (event::Velocity{qel_core::gesture::GestureKind::Drag, 300, -20}));
    EXPECT_EQ(*end.events[1].as<event::Drag>(), (event::Drag{13, 7, 8, 1, GesturePhase::Ended}));

    pan.begin(0, 0, PanAxis::Free);
    pan.update(10, 0);
    pan.cancel();
    PanStep cancelled = pan.end(10, 0, [] { return std::optional<std::pair<double, double>>(std::pair{1.0, 1.0}); });
    EXPECT_EQ(drags(cancelled), (std::vector<event::Drag>{{10, 0, 10, 0, GesturePhase::Ended}}));
    EXPECT_EQ(cancelled.events.size(), 1u);
}

TEST(Touches, ContactsTakeTheSmallestFreeIdAndLeaveAfterTheyEnd) {
    using Phase = event::TouchPhase;
    std::vector<Contact> live;
    int a = 0;
    int b = 0;
    int c = 0;
    auto touch = [&](const void* sequence, Phase phase, double x) {
        return update_touch_points(live, Contact{true, sequence, 0, x, 0, phase});
    };
    EXPECT_EQ(*touch(&a, Phase::Began, 1), (std::vector<event::TouchPoint>{{0, 1, 0, Phase::Began}}));
    EXPECT_EQ(*touch(&b, Phase::Began, 2),
              (std::vector<event::TouchPoint>{{0, 1, 0, Phase::Unchanged}, {1, 2, 0, Phase::Began}}));
    EXPECT_EQ(*touch(&a, Phase::Ended, 3),
              (std::vector<event::TouchPoint>{{0, 3, 0, Phase::Ended}, {1, 2, 0, Phase::Unchanged}}));
    EXPECT_EQ(*touch(&c, Phase::Began, 4),
              (std::vector<event::TouchPoint>{{0, 4, 0, Phase::Began}, {1, 2, 0, Phase::Unchanged}}));
    EXPECT_EQ(touch(&a, Phase::Moved, 5), std::nullopt);  // ended already
    // The mouse is one contact without a sequence; moving it before a press reports nothing.
    EXPECT_EQ(update_touch_points(live, Contact{false, nullptr, 0, 9, 9, Phase::Moved}), std::nullopt);
}

}  // namespace
}  // namespace qel_toolkit_gtk::input
