// What the user's actions on the settings panel's rows do, through the recording tree: each row
// kind with each event it answers, the typed preference and the preference store after each, and
// the panel's own custom events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "qel_core/present/present.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/slots.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/layout_host.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/with_tree.hpp"
#include "memory_preferences.hpp"

namespace qel_part_preferences {
// Numbers in the store as the shortest text that reads back to the same value.
template <>
struct Codec<double> {
    static std::string encode(double value) {
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return error == std::errc() ? std::string(buffer, end) : std::string();
    }
    static std::optional<double> decode(std::string_view text) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
};
template <>
struct Codec<std::uint64_t> {
    static std::string encode(std::uint64_t value) { return std::to_string(value); }
    static std::optional<std::uint64_t> decode(std::string_view text) {
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
};
}  // namespace qel_part_preferences

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;
namespace typed_prefs = qel_part_preferences;

bool table_flag_default() { return false; }
double table_volume_default() { return 5; }
double table_count_default() { return 2; }
std::uint64_t table_mode_default() { return 0; }
std::string table_name_default() { return std::string(); }

const typed_prefs::TypedPreference<bool> kTableFlag{"table.flag", &table_flag_default, std::nullopt};
const typed_prefs::TypedPreference<double> kTableVolume{"table.volume", &table_volume_default, std::nullopt};
const typed_prefs::TypedPreference<double> kTableCount{"table.count", &table_count_default, std::nullopt};
const typed_prefs::TypedPreference<std::uint64_t> kTableMode{"table.mode", &table_mode_default, std::nullopt};
const typed_prefs::TypedPreference<std::string> kTableName{"table.name", &table_name_default, std::nullopt};

Text table_text(const char* text) { return Text(std::string(text)); }

std::vector<NodeId> nodes_of_kind(RecordingTree& tree, const std::string& kind) {
    std::vector<NodeId> found;
    for (NodeId node : tree.all_elements()) {
        if (tree.at(node).kind == kind) found.push_back(node);
    }
    return found;
}

const ShellProps& table_shell(RecordingTree& tree, NodeId panel) {
    const ShellProps* props = tree.props_as<ShellProps>(panel);
    if (props == nullptr) throw std::runtime_error("no shell props");
    return *props;
}

// The first row of the panel's first group.
std::uint64_t first_row_id(RecordingTree& tree, NodeId panel) {
    return table_shell(tree, panel).pages.at(0).groups.at(0).rows.at(0).row_id;
}

// The settings of these groups, installed without the settings table.
template <class... Groups>
std::shared_ptr<SettingsState> install_untabled(Groups&&... groups) {
    Preferences preferences;
    preferences.skip_table = true;
    ((preferences = std::move(preferences).group(std::forward<Groups>(groups))), ...);
    return std::move(preferences).install();
}

// A "general" group with one "Go" action that counts its runs.
SettingsGroup counting_go_group(const std::shared_ptr<int>& runs) {
    return SettingsGroup("general", table_text("General")).row(action(table_text("Go"), [runs] { ++*runs; }));
}

enum class UserEvent { Toggle, Pick, Slide, Activate, Press, Confirm, Cancel, Type };

// One row of the table: the row (built once the preferences exist), what the user does, and
// the preference and store text expected afterwards (none: the key is not stored).
struct RowEventCase {
    const char* name;
    std::function<SettingsRow()> row;
    UserEvent event;
    // The value the event carries, or the index of the button pressed.
    double amount = 0;
    std::string key;
    std::function<std::string()> preference;
    std::optional<std::string> stored;
};

// Delivers the case's event to the one row of a panel and lets the reactive flush persist it.
void deliver_row_event(RecordingTree& tree, NodeId panel, const RowEventCase& c) {
    std::uint64_t row_id = first_row_id(tree, panel);
    switch (c.event) {
        case UserEvent::Toggle:
            tree.dispatch(nodes_of_kind(tree, "qel.toggle").at(0), {qel_core::EventKind::SwitchFlipped, c.amount != 0});
            break;
        case UserEvent::Pick:
            tree.dispatch(nodes_of_kind(tree, "qel.picker").at(0),
                          {qel_core::EventKind::SelectionChanged, static_cast<std::uint64_t>(c.amount)});
            break;
        case UserEvent::Slide:
            tree.dispatch(nodes_of_kind(tree, "qel.slider").at(0), {qel_core::EventKind::ValueChanged, c.amount});
            break;
        case UserEvent::Type:
            tree.dispatch(nodes_of_kind(tree, "qel.text_field").at(0),
                          {qel_core::EventKind::TextChanged, std::string("Ada")});
            break;
        case UserEvent::Press:
            tree.dispatch(nodes_of_kind(tree, "qel.button").at(static_cast<std::size_t>(c.amount)),
                          qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
            break;
        case UserEvent::Activate:
        case UserEvent::Confirm:
        case UserEvent::Cancel:
            tree.dispatch(panel, make_custom_event(kRowEvent, std::to_string(row_id)));
            break;
    }
    if (c.event == UserEvent::Confirm || c.event == UserEvent::Cancel) {
        auto shown = qel_core::present::pending();
        ASSERT_TRUE(shown) << c.name;
        qel_core::present::Response answer = c.event == UserEvent::Confirm ? qel_core::present::Response::button(1)
                                                                           : qel_core::present::Response::button(0);
        ASSERT_TRUE(qel_core::present::respond(shown->first, answer)) << c.name;
        qel_test::PostQueue::get().run();
    }
    qel_reactive::flush_now();
}

std::string flag_now() { return kTableFlag.signal().get_untracked() ? "true" : "false"; }
std::string volume_now() { return typed_prefs::Codec<double>::encode(kTableVolume.signal().get_untracked()); }
std::string count_now() { return typed_prefs::Codec<double>::encode(kTableCount.signal().get_untracked()); }
std::string mode_now() { return std::to_string(kTableMode.signal().get_untracked()); }
std::string name_now() { return kTableName.signal().get_untracked(); }

SettingsRow flag_row() { return toggle(table_text("Hints"), kTableFlag); }
SettingsRow disabled_flag_row() { return flag_row().enabled_when(false); }
SettingsRow mode_row() {
    return choice(table_text("Mode"), {table_text("Easy"), table_text("Normal"), table_text("Hard")},
                  kTableMode.signal());
}
SettingsRow volume_row() { return slider(table_text("Volume"), 0, 10, kTableVolume.signal(), 0.5); }
SettingsRow free_volume_row() { return slider(table_text("Volume"), 0, 10, kTableVolume.signal()); }
SettingsRow count_row() { return stepper(table_text("Count"), kTableCount.signal(), 1, 0, 3); }
SettingsRow name_row() { return text_field(table_text("Name"), kTableName.signal()); }
SettingsRow reset_row() {
    return action(table_text("Turn hints on"), [] { kTableFlag.set(true); }).confirm(table_text("Sure?"));
}
SettingsRow plain_action_row() {
    return action(table_text("Turn hints on"), [] { kTableFlag.set(true); });
}
SettingsRow disabled_action_row() { return plain_action_row().enabled_when(false); }

TEST(SettingsRowEvents, EachRowKindWritesItsTypedPreferenceAndTheStore) {
    const std::vector<RowEventCase> cases = {
        {"switch flipped on", flag_row, UserEvent::Toggle, 1, "table.flag", flag_now, "true"},
        {"switch flipped to its state", flag_row, UserEvent::Toggle, 0, "table.flag", flag_now, std::nullopt},
        {"switch row activated", flag_row, UserEvent::Activate, 0, "table.flag", flag_now, "true"},
        {"disabled switch row activated", disabled_flag_row, UserEvent::Activate, 0, "table.flag", flag_now,
         std::nullopt},
        {"option picked", mode_row, UserEvent::Pick, 2, "table.mode", mode_now, "2"},
        {"slider snapped up to the step", volume_row, UserEvent::Slide, 3.3, "table.volume", volume_now, "3.5"},
        {"slider snapped down to the step", volume_row, UserEvent::Slide, 3.2, "table.volume", volume_now, "3"},
        {"slider past its maximum", volume_row, UserEvent::Slide, 10.2, "table.volume", volume_now, "10"},
        {"slider below its minimum", volume_row, UserEvent::Slide, -1, "table.volume", volume_now, "0"},
        {"slider without a step keeps the value", free_volume_row, UserEvent::Slide, 10.2, "table.volume", volume_now,
         "10.2"},
        {"stepper minus", count_row, UserEvent::Press, 0, "table.count", count_now, "1"},
        {"stepper plus", count_row, UserEvent::Press, 1, "table.count", count_now, "3"},
        {"text typed", name_row, UserEvent::Type, 0, "table.name", name_now, "Ada"},
        {"action confirmed", reset_row, UserEvent::Confirm, 0, "table.flag", flag_now, "true"},
        {"action cancelled", reset_row, UserEvent::Cancel, 0, "table.flag", flag_now, std::nullopt},
        {"action without confirmation", plain_action_row, UserEvent::Activate, 0, "table.flag", flag_now, "true"},
        {"disabled action activated", disabled_action_row, UserEvent::Activate, 0, "table.flag", flag_now,
         std::nullopt},
    };
    for (const RowEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        qel_test::with_tree([&c](RecordingTree& tree, NodeId root) {
            qel_test::PostQueue::get();
            ASSERT_TRUE(qel_core::present::set_dialog_mode(qel_core::present::DialogMode::Scripted));
            auto store = std::make_shared<test_support::MemoryPreferences>();
            typed_prefs::typed::set_backend(store);
            std::shared_ptr<SettingsState> state =
                install_untabled(SettingsGroup("general", table_text("General")).row(c.row()));
            qel_pieces::build(settings_nav(state), root);
            NodeId panel = *tree.first_of_kind(kPanelKind);
            deliver_row_event(tree, panel, c);
            std::optional<std::string> expected_value = c.stored;
            if (!expected_value) {
                // Nothing stored: the preference still holds its default.
                EXPECT_EQ(store->stored(c.key), std::nullopt);
            } else {
                EXPECT_EQ(c.preference(), *expected_value);
                EXPECT_EQ(store->stored(c.key), expected_value);
            }
        });
    }
}

TEST(SettingsRowEvents, ALinkRowAsksWhetherItIsEnabledAtTheTap) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto open = qel_reactive::Signal<bool>(false);
        SettingsGroup group =
            SettingsGroup("general", table_text("General"))
                .row(link(table_text("Site"), "https://example.org/").enabled_when(BoolValue::from_fn([open] {
                    return open.get();
                })))
                .row(link(table_text("Docs"), "https://example.org/docs").enabled_when(true));
        std::shared_ptr<SettingsState> state = install_untabled(std::move(group));
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        const std::vector<PanelRow>& rows = table_shell(tree, panel).pages.at(0).groups.at(0).rows;
        auto tap = [&](std::size_t row) {
            tree.dispatch(panel, make_custom_event(kRowEvent, std::to_string(rows.at(row).row_id)));
        };
        tap(0);
        EXPECT_TRUE(tree.opened_uris.empty());
        open.set(true);
        qel_reactive::flush_now();
        tap(0);
        tap(1);
        tap(1);
        EXPECT_THAT(tree.opened_uris, ::testing::ElementsAre("https://example.org/", "https://example.org/docs",
                                                             "https://example.org/docs"));
    });
}

TEST(SettingsRowEvents, RowEventsNeedAWholeUnsignedNumberAndSelectingTheShownPageNotifiesNobody) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto runs = std::make_shared<int>(0);
        std::shared_ptr<SettingsState> state =
            install_untabled(counting_go_group(runs), SettingsGroup("sound", table_text("Sound")));
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        std::uint64_t id = first_row_id(tree, panel);
        for (std::string payload : {"-" + std::to_string(id), std::to_string(id) + " ", std::string(), std::string("+"),
                                    std::string("18446744073709551616")}) {
            tree.dispatch(panel, make_custom_event(kRowEvent, payload));
        }
        EXPECT_EQ(*runs, 0);
        tree.dispatch(panel, make_custom_event(kRowEvent, "+" + std::to_string(id)));
        EXPECT_EQ(*runs, 1);
        // A row node's own event name means nothing to the panel.
        tree.dispatch(panel, make_custom_event(kActivateEvent, std::to_string(id)));
        EXPECT_EQ(*runs, 1);

        auto notified = std::make_shared<int>(0);
        qel_reactive::Effect([state, notified] {
            (void)state->selected_group.get();
            ++*notified;
        });
        tree.dispatch(panel, make_custom_event(kSelectEvent, "general"));
        EXPECT_EQ(*notified, 1);
        tree.dispatch(panel, make_custom_event(kSelectEvent, "sound"));
        EXPECT_EQ(*notified, 2);
    });
}

TEST(SettingsRowEvents, SteppingStopsAtTheBoundAndANotANumberTakesTheOtherSide) {
    struct StepCase {
        double value, step, bound;
        bool up;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const StepCase& c : std::vector<StepCase>{{0.5, 1, 0, false, 0},
                                                   {9.5, 1, 10, true, 10},
                                                   {4, 1, 0, false, 3},
                                                   {nan, 1, 0, false, 0},
                                                   {nan, 1, 10, true, 10},
                                                   {4, 1, nan, false, 3},
                                                   {4, 1, nan, true, 5}}) {
        double got = c.up ? step_up(c.value, c.step, c.bound) : step_down(c.value, c.step, c.bound);
        EXPECT_EQ(got, c.expected) << c.value << (c.up ? " up to " : " down to ") << c.bound;
    }
    // The "-" button of a stepper whose minimum is not a number stays disabled: the comparison fails.
    qel_test::with_tree([nan](RecordingTree& tree, NodeId root) {
        auto value = qel_reactive::Signal<double>(4.0);
        std::shared_ptr<SettingsState> state = install_untabled(
            SettingsGroup("general", table_text("General")).row(stepper(table_text("N"), value, 1, nan, 9)));
        qel_pieces::build(settings_nav(state), root);
        NodeId minus = nodes_of_kind(tree, "qel.button").at(0);
        tree.dispatch(minus, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        qel_reactive::flush_now();
        EXPECT_EQ(value.get_untracked(), 4.0);
    });
}

// A group whose sections are computed, counting the builder's calls; `size` is read by it.
struct CountedDynamicGroup {
    std::shared_ptr<int> builds = std::make_shared<int>(0);
    qel_reactive::Signal<int> size{1};
    qel_reactive::Signal<bool> flag{false};

    SettingsGroup group() const {
        SettingsGroup feed("feed", table_text("Feed"));
        feed.dynamic_sections = std::make_shared<const std::function<std::vector<SettingsSection>()>>(
            [builds = builds, size = size, flag = flag] {
                ++*builds;
                SettingsSection section;
                for (int i = 0; i < size.get(); ++i) {
                    section.rows.push_back(toggle_signal(Text("Item " + std::to_string(i)), flag));
                }
                return std::vector<SettingsSection>{std::move(section)};
            });
        return feed;
    }
};

TEST(SettingsDynamicPage, RebuildsOncePerChangeAndNeverForPageSwitches) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        CountedDynamicGroup dynamic;
        std::shared_ptr<SettingsState> state =
            install_untabled(SettingsGroup("general", table_text("General")), dynamic.group());
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        auto select = [&](const char* page) {
            tree.dispatch(panel, make_custom_event(kSelectEvent, page));
            qel_reactive::flush_now();
        };
        select("general");
        EXPECT_EQ(*dynamic.builds, 0);
        select("feed");
        EXPECT_EQ(*dynamic.builds, 1);
        // Leaving the page and coming back builds nothing.
        select("general");
        select("feed");
        select("general");
        EXPECT_EQ(*dynamic.builds, 1);
        // A change the builder read rebuilds once, also while another page is shown.
        dynamic.size.set(3);
        qel_reactive::flush_now();
        EXPECT_EQ(*dynamic.builds, 2);
        select("feed");
        EXPECT_EQ(*dynamic.builds, 2);
        std::size_t replacements = 0;
        for (const qel_core::AnyValue& update : tree.at(panel).updates) {
            const auto* message = update.get_if<PanelMessage>();
            if (message != nullptr && message->kind == PanelMessage::Kind::ReplaceGroups) ++replacements;
        }
        EXPECT_EQ(replacements, 2u);
    });
}

TEST(SettingsDynamicPage, OpeningOnTheGroupsPageBuildsAtOnceAndHiddenRowsLeaveNoGroups) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        CountedDynamicGroup dynamic;
        std::shared_ptr<SettingsState> state = install_untabled(dynamic.group());
        qel_pieces::build(settings_nav(state), root);
        EXPECT_EQ(*dynamic.builds, 1);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        dynamic.size.set(0);
        qel_reactive::flush_now();
        EXPECT_EQ(*dynamic.builds, 2);
        const auto* last = tree.at(panel).updates.back().get_if<PanelMessage>();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->kind, PanelMessage::Kind::ReplaceGroups);
        EXPECT_TRUE(last->groups.empty());
        EXPECT_TRUE(nodes_of_kind(tree, kSlotKind).empty());
    });
}

TEST(SettingsPageSlots, AFillEventLaysThePageSlotOutAtTheReportedWidth) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        SettingsGroup general("general", table_text("General"));
        general.content = std::make_shared<const std::function<BoxedPiece()>>([] { return empty_piece(); });
        SettingsGroup sound("sound", table_text("Sound"));
        sound.content = std::make_shared<const std::function<BoxedPiece()>>([] { return empty_piece(); });
        std::shared_ptr<SettingsState> state = install_untabled(std::move(general), std::move(sound));
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        const ShellProps& shell = table_shell(tree, panel);
        std::uint64_t first = *shell.pages.at(0).page_slot;
        std::uint64_t second = *shell.pages.at(1).page_slot;
        std::vector<NodeId> slots = nodes_of_kind(tree, kSlotKind);
        ASSERT_EQ(slots.size(), 2u);

        // The layout of a page slot, asked the way the tree asks it: the width the slot takes when
        // 500 are offered.
        auto content_width = [&](NodeId slot) {
            qel_test::fake_layout::FakeLayoutHost host;
            NodeId child = host.add(qel_test::fake_layout::takes_width(10, 20));
            return tree.at(slot).layout->measure(host, {child}, {500.0, std::nullopt}).width;
        };
        EXPECT_EQ(content_width(slots[0]), 500);

        ASSERT_TRUE(accept_slot_width(first, 320));
        ASSERT_TRUE(accept_slot_width(second, 280));
        tree.run_layout();
        tree.dispatch(panel, make_custom_event(kFillEvent, std::to_string(first)));
        EXPECT_EQ(content_width(slots[0]), 320);
        EXPECT_EQ(content_width(slots[1]), 500);         // not named by the event
        EXPECT_TRUE(tree.at(slots[0]).needs_measuring);  // laid out again
        EXPECT_FALSE(tree.at(slots[1]).needs_measuring);

        tree.dispatch(panel, make_custom_event(kFillEvent, std::to_string(second)));
        EXPECT_EQ(content_width(slots[1]), 280);
        // A payload that names no slot, or a slot that is not there, changes nothing.
        tree.run_layout();
        tree.dispatch(panel, make_custom_event(kFillEvent, "x"));
        tree.dispatch(panel, make_custom_event(kFillEvent, "999999"));
        EXPECT_EQ(content_width(slots[0]), 320);
        EXPECT_EQ(content_width(slots[1]), 280);
        EXPECT_FALSE(tree.at(slots[0]).needs_measuring);
        EXPECT_FALSE(tree.at(slots[1]).needs_measuring);
    });
}

TEST(SettingsRowEvents, AProgramWriteOfThePreferenceReachesTheControls) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        typed_prefs::typed::set_backend(std::make_shared<test_support::MemoryPreferences>());
        std::shared_ptr<SettingsState> state = install_untabled(
            SettingsGroup("general", table_text("General")).row(flag_row()).row(volume_row()).row(mode_row()));
        qel_pieces::build(settings_nav(state), root);
        NodeId toggle_node = nodes_of_kind(tree, "qel.toggle").at(0);
        NodeId slider_node = nodes_of_kind(tree, "qel.slider").at(0);
        NodeId picker_node = nodes_of_kind(tree, "qel.picker").at(0);
        std::size_t toggles = tree.at(toggle_node).updates.size();
        std::size_t sliders = tree.at(slider_node).updates.size();
        std::size_t pickers = tree.at(picker_node).updates.size() + (tree.at(picker_node).selected_index ? 1 : 0);
        kTableFlag.set(true);
        kTableVolume.set(7.5);
        kTableMode.set(1);
        qel_reactive::flush_now();
        EXPECT_GT(tree.at(toggle_node).updates.size(), toggles);
        EXPECT_GT(tree.at(slider_node).updates.size(), sliders);
        EXPECT_GT(tree.at(picker_node).updates.size() + (tree.at(picker_node).selected_index ? 1 : 0), pickers);
    });
}

TEST(SettingsRowEvents, AClosedPanelIgnoresLateEvents) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto runs = std::make_shared<int>(0);
        std::shared_ptr<SettingsState> state = install_untabled(counting_go_group(runs));
        qel_reactive::OwnerKey window = qel_reactive::create_child_owner_of(qel_reactive::root_owner());
        qel_reactive::with_owner(window, [&] { qel_pieces::build(settings_nav(state), root); });
        NodeId panel = *tree.first_of_kind(kPanelKind);
        std::uint64_t id = first_row_id(tree, panel);
        tree.dispatch(panel, make_custom_event(kRowEvent, std::to_string(id)));
        EXPECT_EQ(*runs, 1);
        // The window closed: its owner is gone, but the node may still get an event in flight.
        qel_reactive::dispose_owner(window);
        tree.dispatch(panel, make_custom_event(kRowEvent, std::to_string(id)));
        tree.dispatch(panel, make_custom_event(kSelectEvent, "other"));
        EXPECT_EQ(*runs, 1);
        EXPECT_EQ(state->selected_group.get_untracked(), "general");
    });
}

}  // namespace
}  // namespace qel_piece_settings
