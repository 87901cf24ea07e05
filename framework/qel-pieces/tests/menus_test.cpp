#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/menus.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/layout_host.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_core::menu::MenuAction;
using qel_core::menu::MenuItem;
using qel_pieces::Source;
using qel_pieces::Text;
using qel_pieces::menus::MenuEntry;
using qel_pieces::menus::RegistrationMode;
using qel_pieces::menus::Shortcut;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace menus = qel_pieces::menus;
namespace menu = qel_core::menu;
namespace tree = qel_core::tree;
namespace layout = qel_core::layout;

const std::string kEnSpace = "\u2002";

MenuEntry titled(std::string title) {
    MenuEntry entry;
    entry.title = Text(std::move(title));
    return entry;
}

MenuEntry standard(std::uint8_t code) {
    MenuEntry entry;
    entry.standard = static_cast<menu::StandardAction>(code);
    return entry;
}

MenuEntry with_action(MenuEntry entry, std::function<void()> action) {
    entry.action = std::make_shared<const std::function<void()>>(std::move(action));
    return entry;
}

MenuEntry submenu(std::string title, std::vector<MenuEntry> children) {
    MenuEntry entry = titled(std::move(title));
    entry.children = std::move(children);
    return entry;
}

MenuEntry separator() {
    MenuEntry entry;
    entry.separator = true;
    return entry;
}

Shortcut primary(std::string key, bool shift = false) {
    Shortcut shortcut;
    shortcut.key = std::move(key);
    shortcut.primary = true;
    shortcut.shift = shift;
    return shortcut;
}

const MenuAction& action_of(const MenuItem& item) {
    const MenuAction* action = item.action();
    if (action == nullptr) throw std::runtime_error("not an action item");
    return *action;
}

MenuAction convert_one(MenuEntry entry, RegistrationMode mode = RegistrationMode::Plain) {
    return action_of(menus::convert_entry(std::move(entry), mode));
}

// --- conversion ----------------------------------------------------------------------------------

TEST(MenuStandardActions, EmptyEntriesTakeLabelShortcutAndCommandFromTheTable) {
    on_fresh_thread([] {
        RecordingTree::install();
        qel_localization::set_locale("en");
        qel_core::windows::set_about_command(901);
        qel_core::windows::set_preferences_command(902);
        qel_core::windows::set_new_window_command(903);
        qel_core::windows::set_check_for_updates_command(904);

        struct Row {
            std::uint8_t index;
            const char* label;
            std::optional<Shortcut> shortcut;
            menu::CommandId command;
        };
        const Row rows[] = {
            {0, "Cut", primary("x"), menu::standard_action_handler(menu::StandardAction::Cut)},
            {1, "Copy", primary("c"), menu::standard_action_handler(menu::StandardAction::Copy)},
            {2, "Paste", primary("v"), menu::standard_action_handler(menu::StandardAction::Paste)},
            {3, "qel_select_all", primary("a"), menu::standard_action_handler(menu::StandardAction::SelectAll)},
            {4, "qel_undo", primary("z"), menu::standard_toggle_handler(false)},
            {5, "Redo", primary("z", true), menu::standard_toggle_handler(true)},
            {6, "qel_delete", std::nullopt, 0},
            {7, "About", std::nullopt, 901},
            {8, "Quit", std::nullopt, 0},
            {9, "qel_preferences", primary(","), 902},
            {10, "qel_minimize", std::nullopt, 0},
            {11, "qel_close", std::nullopt, 0},
            {12, "qel_fullscreen", std::nullopt, 0},
            {13, "New Window", primary("n"), 903},
            {14, "Check for Updates…", std::nullopt, 904},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(static_cast<int>(row.index));
            MenuAction item = convert_one(standard(row.index));
            // Rows given by key are checked against the catalogue itself; the others spell the text out.
            std::string label = row.label;
            if (label.starts_with("qel_")) label = qel_localization::tr(label);
            EXPECT_EQ(item.label, label);
            EXPECT_FALSE(item.label.empty());
            EXPECT_EQ(item.accelerator, row.shortcut);
            EXPECT_EQ(item.command, row.command);
            EXPECT_TRUE(item.enabled);
            EXPECT_EQ(item.standard_action, static_cast<menu::StandardAction>(row.index));
            EXPECT_EQ(item.check_state, menu::CheckState::None);
        }
        // The toggle commands are distinct from each other and from the cut command.
        EXPECT_NE(menu::standard_toggle_handler(false), menu::standard_toggle_handler(true));
        EXPECT_NE(menu::standard_action_handler(menu::StandardAction::Cut), 0u);
    });
}

TEST(MenuStandardActions, OwnShortcutStaysAndOwnActionKeepsItsCommandWithoutShortcut) {
    on_fresh_thread([] {
        RecordingTree::install();
        MenuEntry own_shortcut = standard(0);
        Shortcut control_k;
        control_k.key = "k";
        control_k.control = true;
        own_shortcut.shortcut = control_k;
        MenuAction kept = convert_one(std::move(own_shortcut));
        EXPECT_EQ(kept.accelerator, control_k);
        EXPECT_EQ(kept.command, menu::standard_action_handler(menu::StandardAction::Cut));

        int runs = 0;
        MenuAction own = convert_one(with_action(standard(0), [&] { ++runs; }));
        EXPECT_NE(own.command, menu::standard_action_handler(menu::StandardAction::Cut));
        EXPECT_EQ(own.accelerator, std::nullopt);
        EXPECT_EQ(own.standard_action, menu::StandardAction::Cut);
        menu::activate_item(own.command);
        EXPECT_EQ(runs, 1);

        // A null callback counts as no action: the standard command stands in.
        MenuEntry null_action = standard(1);
        null_action.action = menus::MenuCallback();
        EXPECT_EQ(convert_one(std::move(null_action)).command,
                  menu::standard_action_handler(menu::StandardAction::Copy));
    });
}

TEST(MenuStandardActions, NewWindowAndUpdatesAreEnabledOnlyWithACoreCommand) {
    on_fresh_thread([] {
        RecordingTree::install();
        for (std::uint8_t index : {std::uint8_t{13}, std::uint8_t{14}}) {
            SCOPED_TRACE(static_cast<int>(index));
            auto set_command = index == 13 ? qel_core::windows::set_new_window_command
                                           : qel_core::windows::set_check_for_updates_command;
            set_command(0);
            MenuAction missing = convert_one(standard(index));
            EXPECT_EQ(missing.command, 0u);
            EXPECT_FALSE(missing.enabled);

            set_command(77);
            EXPECT_TRUE(convert_one(standard(index)).enabled);
            MenuEntry disabled = standard(index);
            disabled.enabled = false;
            EXPECT_FALSE(convert_one(std::move(disabled)).enabled);

            // An entry with its own action does not depend on the core's command.
            set_command(0);
            MenuAction own = convert_one(with_action(standard(index), [] {}));
            EXPECT_TRUE(own.enabled);
            EXPECT_NE(own.command, 0u);
        }
        // Other rows without a command stay enabled.
        EXPECT_TRUE(convert_one(standard(8)).enabled);
    });
}

TEST(MenuConversion, TitlesChecksAndFieldsOfItems) {
    on_fresh_thread([] {
        RecordingTree::install();
        qel_localization::set_locale("en");
        // A title of its own is never replaced by the standard label.
        EXPECT_EQ(convert_one([] {
                      MenuEntry e = standard(0);
                      e.title = Text(std::string("Snip"));
                      return e;
                  }())
                      .label,
                  "Snip");
        // Neither a title nor a standard action: an empty title, no command, no shortcut.
        MenuAction bare = convert_one(MenuEntry{});
        EXPECT_EQ(bare, MenuAction{});
        // An index outside the table gets nothing from it but is carried.
        MenuAction unknown = convert_one(standard(20));
        EXPECT_EQ(unknown.label, "");
        EXPECT_EQ(unknown.command, 0u);
        EXPECT_EQ(unknown.accelerator, std::nullopt);
        EXPECT_EQ(unknown.standard_action, static_cast<menu::StandardAction>(20));

        MenuEntry checked = titled("Bold");
        checked.checked = Source<bool>(true);
        EXPECT_EQ(convert_one(std::move(checked)).check_state, menu::CheckState::On);
        MenuEntry unchecked = titled("Italic");
        unchecked.checked = Source<bool>::from_fn([] { return false; });
        EXPECT_EQ(convert_one(std::move(unchecked)).check_state, menu::CheckState::Off);

        int title_calls = 0;
        MenuEntry full;
        full.title = Text::dynamic([&] {
            ++title_calls;
            return std::string("Share");
        });
        full.id = "share_item";
        full.icon = menus::Icon::named("share");
        full.enabled = Source<bool>::from_fn([] { return false; });
        full.shortcut = primary("s");
        MenuAction item = convert_one(std::move(full));
        EXPECT_EQ(title_calls, 1);
        EXPECT_EQ(item.label, "Share");
        EXPECT_EQ(item.element_id, "share_item");
        EXPECT_EQ(item.icon, menus::Icon::named("share"));
        EXPECT_FALSE(item.enabled);
        EXPECT_EQ(item.accelerator, primary("s"));
        EXPECT_EQ(item.standard_action, menus::kNoStandard);
    });
}

TEST(MenuConversion, SeparatorsAndSubmenusConvertRecursivelyInOrder) {
    on_fresh_thread([] {
        RecordingTree::install();
        MenuEntry odd_separator = separator();
        odd_separator.children = std::vector<MenuEntry>{titled("lost")};
        odd_separator.title = Text(std::string("lost"));

        MenuEntry standard_submenu = submenu("", {});
        standard_submenu.standard = menu::StandardAction::Cut;
        standard_submenu.submenu_flag = menu::StandardMenu::Extra;

        std::vector<MenuEntry> entries;
        entries.push_back(std::move(odd_separator));
        entries.push_back(titled("A"));
        entries.push_back(submenu("Outer", [] {
            std::vector<MenuEntry> children;
            children.push_back(titled("B"));
            children.push_back(separator());
            children.push_back(submenu("Inner", [] {
                std::vector<MenuEntry> inner;
                inner.push_back(titled("C"));
                return inner;
            }()));
            return children;
        }()));
        entries.push_back(std::move(standard_submenu));

        std::vector<MenuItem> items = menus::convert_entries(std::move(entries), RegistrationMode::Plain);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_TRUE(items[0].is_separator());
        EXPECT_EQ(action_of(items[1]).label, "A");

        const menu::MenuSubmenu* outer = items[2].submenu();
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->title, "Outer");
        EXPECT_EQ(outer->kind, menu::kNotStandardMenu);  // the entry's default flag
        ASSERT_EQ(outer->items.size(), 3u);
        EXPECT_EQ(action_of(outer->items[0]).label, "B");
        EXPECT_TRUE(outer->items[1].is_separator());
        const menu::MenuSubmenu* inner = outer->items[2].submenu();
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->items.size(), 1u);
        EXPECT_EQ(action_of(inner->items[0]).label, "C");

        // A submenu never takes a standard label; an empty children list is an empty submenu.
        const menu::MenuSubmenu* empty = items[3].submenu();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->title, "");
        EXPECT_TRUE(empty->items.empty());
        EXPECT_EQ(empty->kind, menu::StandardMenu::Extra);

        std::vector<MenuItem> copy = menus::clone_items(items);
        EXPECT_EQ(copy, items);
        std::get<MenuAction>(copy[2].submenu()->items[0].value).label = "changed";
        EXPECT_EQ(action_of(items[2].submenu()->items[0]).label, "B");
    });
}

TEST(MenuConversion, PlainCommandsOutliveTheOwnerAndOwnedOnesDoNot) {
    on_fresh_thread([] {
        RecordingTree::install();
        int runs = 0;
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        std::vector<MenuItem> plain;
        std::vector<MenuItem> owned;
        qel_reactive::with_owner(owner, [&] {
            std::vector<MenuEntry> a;
            a.push_back(with_action(titled("plain"), [&] { ++runs; }));
            plain = menus::convert_entries(std::move(a), RegistrationMode::Plain);
            std::vector<MenuEntry> b;
            b.push_back(submenu("sub", [&] {
                std::vector<MenuEntry> children;
                children.push_back(with_action(titled("owned"), [&] { ++runs; }));
                return children;
            }()));
            owned = menus::convert_entries_owned(std::move(b));
        });
        const menu::CommandId plain_id = action_of(plain[0]).command;
        const menu::CommandId owned_id = action_of(owned[0].submenu()->items[0]).command;
        ASSERT_NE(plain_id, 0u);
        ASSERT_NE(owned_id, 0u);
        EXPECT_NE(plain_id, owned_id);
        EXPECT_TRUE(menu::lookup_command(owned_id).has_value());

        qel_reactive::dispose_owner(owner);
        EXPECT_TRUE(menu::lookup_command(plain_id).has_value());
        EXPECT_FALSE(menu::lookup_command(owned_id).has_value());
        menu::activate_item(plain_id);
        menu::activate_item(owned_id);
        EXPECT_EQ(runs, 1);
    });
}

TEST(MenuConversion, ReadsAreTrackedByTheCallersEffect) {
    on_fresh_thread([] {
        RecordingTree::install();
        qel_reactive::Signal<bool> enabled{true};
        qel_reactive::Signal<std::string> title{std::string("One")};
        std::vector<MenuAction> seen;
        qel_reactive::Effect effect([&] {
            MenuEntry entry;
            entry.title = Text::dynamic([title] { return title.get(); });
            entry.enabled = Source<bool>::from_fn([enabled] { return enabled.get(); });
            seen.push_back(convert_one(std::move(entry)));
        });
        qel_reactive::flush_now();
        ASSERT_EQ(seen.size(), 1u);
        enabled.set(false);
        qel_reactive::flush_now();
        title.set(std::string("Two"));
        qel_reactive::flush_now();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_FALSE(seen[1].enabled);
        EXPECT_EQ(seen[2].label, "Two");
    });
}

// --- context menus -------------------------------------------------------------------------------

struct LastOpacityTree : RecordingTree {
    std::map<NodeId, double> opacities;
    void animate_opacity(NodeId element, double opacity) override { opacities[element] = opacity; }
};

NativeEvent request(double x, double y, double anchor_x = 0, double anchor_y = 0) {
    return {qel_core::EventKind::ContextMenuRequested, qel_core::event::ContextRequest{x, y, anchor_x, anchor_y}};
}

NodeId only_child(const RecordingTree& recording, NodeId node) {
    std::vector<NodeId> children = recording.children_of(node);
    if (children.size() != 1) throw std::runtime_error("expected one child");
    return children[0];
}

// The text of the first label under `node`, depth first.
std::optional<std::string> label_under(const RecordingTree& recording, NodeId node) {
    if (const auto* props = recording.props_as<qel_pieces::leaves::LabelProps>(node)) return props->text;
    for (NodeId child : recording.children_of(node)) {
        if (auto text = label_under(recording, child)) return text;
    }
    return std::nullopt;
}

std::optional<double> indent_under(const RecordingTree& recording, NodeId node) {
    if (auto padding = std::dynamic_pointer_cast<layout::PaddingLayout>(recording.at(node).layout)) {
        return padding->insets.leading;
    }
    for (NodeId child : recording.children_of(node)) {
        if (auto indent = indent_under(recording, child)) return indent;
    }
    return std::nullopt;
}

struct Overlay {
    NodeId node;
    NodeId backdrop;
    NodeId panel;
    std::vector<NodeId> rows;
};

Overlay overlay_of(const RecordingTree& recording, NodeId overlay) {
    std::vector<NodeId> children = recording.children_of(overlay);
    if (children.size() != 2) throw std::runtime_error("expected backdrop and panel");
    NodeId stack = only_child(recording, only_child(recording, children[1]));
    return {overlay, children[0], children[1], recording.children_of(stack)};
}

// A piece with a context menu under a fresh root; the region anchor follows the child.
struct ContextFixture {
    LastOpacityTree& recording = RecordingTree::install_as<LastOpacityTree>();
    NodeId root = recording.make_root();
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    NodeId child;
    int provider_calls = 0;
    std::vector<std::pair<double, double>> points;
    std::function<std::vector<MenuEntry>()> entries;

    ContextFixture() {
        qel_reactive::with_owner(owner, [&] {
            child = menus::context_menu(
                [](const NodeId& parent) { return tree::mount_element(parent, "qel.label", {}, {}); },
                [this](double x, double y) {
                    ++provider_calls;
                    points.emplace_back(x, y);
                    return entries ? entries() : std::vector<MenuEntry>{};
                },
                root);
        });
    }

    NodeId cover() const {
        std::vector<NodeId> siblings = recording.children_of(root);
        if (siblings.size() != 2) throw std::runtime_error("expected child and region");
        std::vector<NodeId> in_region = recording.children_of(siblings[1]);
        if (in_region.size() != 1) throw std::runtime_error("no cover built");
        return in_region[0];
    }
    std::size_t region_children() const { return recording.children_of(recording.children_of(root).at(1)).size(); }
    std::vector<qel_pieces::nav::CoverUpdate> cover_updates() const {
        std::vector<qel_pieces::nav::CoverUpdate> out;
        for (const auto& update : recording.at(cover()).updates) {
            if (const auto* typed = update.get_if<qel_pieces::nav::CoverUpdate>()) out.push_back(*typed);
        }
        return out;
    }
    Overlay overlay() const { return overlay_of(recording, only_child(recording, cover())); }
};

TEST(ContextMenu, NativeProviderConvertsUnderAnOwnerThatTheNextCallDisposes) {
    on_fresh_thread([] {
        ContextFixture f;
        int runs = 0;
        f.entries = [&] {
            std::vector<MenuEntry> out;
            out.push_back(with_action(titled("Open"), [&] { ++runs; }));
            return out;
        };
        const qel_test::RecordedElement& element = f.recording.at(f.child);
        EXPECT_EQ(element.kind, "qel.label");
        ASSERT_TRUE(element.context_menu_provider.has_value());
        EXPECT_FALSE(element.context_menu.has_value());
        tree::ContextMenuProvider provider = *element.context_menu_provider;
        EXPECT_EQ(f.provider_calls, 0);

        std::vector<MenuItem> first = (*provider)(3, 4);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(f.points, (std::vector<std::pair<double, double>>{{3, 4}}));
        const menu::CommandId first_id = action_of(first[0]).command;
        EXPECT_TRUE(menu::lookup_command(first_id).has_value());

        std::vector<MenuItem> second = (*provider)(5, 6);
        const menu::CommandId second_id = action_of(second[0]).command;
        EXPECT_FALSE(menu::lookup_command(first_id).has_value());
        menu::activate_item(first_id);
        EXPECT_EQ(runs, 0);
        menu::activate_item(second_id);
        EXPECT_EQ(runs, 1);

        // Disposing the piece's owner removes the last menu's commands too.
        qel_reactive::dispose_owner(f.owner);
        EXPECT_FALSE(menu::lookup_command(second_id).has_value());
    });
}

TEST(ContextMenu, RequestsPresentTheInTreeMenuOnlyWithEntries) {
    on_fresh_thread([] {
        ContextFixture f;
        // Anything but a request, and a request for an empty menu, build nothing.
        f.recording.dispatch(f.child, NativeEvent::tap(1, 1));
        EXPECT_EQ(f.provider_calls, 0);
        f.recording.dispatch(f.child, request(1, 2, 30, 40));
        EXPECT_EQ(f.provider_calls, 1);
        EXPECT_EQ(f.region_children(), 0u);

        f.entries = [] {
            std::vector<MenuEntry> out;
            out.push_back(with_action(titled("Open"), [] {}));
            return out;
        };
        f.recording.dispatch(f.child, request(7, 8, 30, 40));
        EXPECT_EQ(f.points.back(), (std::pair<double, double>{7, 8}));
        NodeId cover = f.cover();
        EXPECT_EQ(f.recording.at(cover).kind, "qel.cover");
        auto updates = f.cover_updates();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].variant, qel_pieces::nav::CoverUpdate::Variant::Present);
        EXPECT_EQ(updates[0].background,
                  (qel_pieces::nav::BackgroundFill{qel_pieces::nav::BackgroundFill::Tag::Solid, 0, 0, 0, 0}));
        Overlay overlay = f.overlay();
        ASSERT_EQ(overlay.rows.size(), 1u);
        EXPECT_EQ(label_under(f.recording, overlay.rows[0]), "Open");

        // A tap on the backdrop dismisses; a later request presents the new menu again.
        f.recording.dispatch(overlay.backdrop, NativeEvent::tap(0, 0));
        EXPECT_EQ(f.cover_updates().back().variant, qel_pieces::nav::CoverUpdate::Variant::Dismiss);
        f.recording.dispatch(cover, NativeEvent::simple(qel_core::EventKind::CoverDismissed));
        EXPECT_TRUE(f.recording.children_of(cover).empty());

        f.entries = [] {
            std::vector<MenuEntry> out;
            out.push_back(titled("Second"));
            out.push_back(titled("Third"));
            return out;
        };
        f.recording.dispatch(f.child, request(1, 1, 5, 5));
        EXPECT_EQ(f.cover_updates().back().variant, qel_pieces::nav::CoverUpdate::Variant::Present);
        Overlay again = f.overlay();
        ASSERT_EQ(again.rows.size(), 2u);
        EXPECT_EQ(label_under(f.recording, again.rows[1]), "Third");
    });
}

TEST(ContextMenu, RowsShowChecksIndentsIdsAndActivity) {
    on_fresh_thread([] {
        ContextFixture f;
        int runs = 0;
        f.entries = [&] {
            std::vector<MenuEntry> out;
            MenuEntry bold = with_action(titled("Bold"), [&] { ++runs; });
            bold.checked = Source<bool>(true);
            out.push_back(std::move(bold));
            MenuEntry italic = titled("Italic");  // no action: inactive
            italic.checked = Source<bool>(false);
            out.push_back(std::move(italic));
            out.push_back(separator());
            out.push_back(submenu("More", [&] {
                std::vector<MenuEntry> children;
                MenuEntry named = with_action(titled("Named"), [&] { ++runs; });
                named.id = "app_named";
                children.push_back(std::move(named));
                MenuEntry off = with_action(titled("Off"), [&] { ++runs; });
                off.enabled = false;
                children.push_back(std::move(off));
                return children;
            }()));
            out.push_back(with_action(titled("Last"), [&] { ++runs; }));
            return out;
        };
        f.recording.dispatch(f.child, request(0, 0));
        Overlay overlay = f.overlay();
        // Bold, Italic, divider, More header, Named, Off, Last.
        ASSERT_EQ(overlay.rows.size(), 7u);
        const std::vector<NodeId>& rows = overlay.rows;

        EXPECT_EQ(label_under(f.recording, rows[0]), "\u2713" + kEnSpace + "Bold");
        EXPECT_EQ(label_under(f.recording, rows[1]), kEnSpace + kEnSpace + "Italic");
        EXPECT_EQ(label_under(f.recording, rows[3]), "More");
        EXPECT_EQ(label_under(f.recording, rows[4]), "Named");
        EXPECT_EQ(label_under(f.recording, rows[6]), "Last");

        const std::vector<std::optional<double>> indents = {12, 12, 0, 12, 24, 24, 12};
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(indent_under(f.recording, rows[i]), indents[i]) << i;

        // Item rows are keyed in depth-first order; an own id still advances the counter.
        const std::vector<std::optional<std::string>> ids = {"qel_menu_item:0", "qel_menu_item:1", std::nullopt,
                                                             std::nullopt,      "app_named",       "qel_menu_item:3",
                                                             "qel_menu_item:4"};
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(f.recording.at(rows[i]).element_id, ids[i]) << i;

        // Active rows take taps; inactive ones and the header are dimmed and take none.
        const std::vector<std::optional<double>> dims = {std::nullopt, 0.45, std::nullopt, 0.55,
                                                         std::nullopt, 0.45, std::nullopt};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            auto found = f.recording.opacities.find(rows[i]);
            std::optional<double> dim;
            if (found != f.recording.opacities.end()) dim = found->second;
            EXPECT_EQ(dim, dims[i]);
            bool active = i == 0 || i == 4 || i == 6;
            EXPECT_EQ(f.recording.at(rows[i]).handlers.empty(), !active);
            EXPECT_EQ(f.recording.at(rows[i]).gestures.count(qel_core::gesture::GestureKind::Tap), active ? 1u : 0u);
        }
        EXPECT_EQ(f.recording.first_of_kind("qel.divider").has_value(), true);

        // Every row is framed to the menu's width.
        for (NodeId row : {rows[0], rows[1], rows[3]}) {
            NodeId framed = only_child(f.recording, row);
            auto frame = std::dynamic_pointer_cast<layout::FrameLayout>(f.recording.at(framed).layout);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->width, 220.0);
            EXPECT_EQ(frame->height, std::nullopt);
        }

        f.recording.dispatch(rows[1], NativeEvent::tap(0, 0));
        f.recording.dispatch(rows[4], NativeEvent::tap(0, 0));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(f.cover_updates().back().variant, qel_pieces::nav::CoverUpdate::Variant::Dismiss);
    });
}

TEST(ContextMenu, SecondRequestWhileShownReplacesTheRowsAndDisposesTheFirstMenusCommands) {
    on_fresh_thread([] {
        auto* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        ContextFixture f;
        std::vector<std::string> ran;
        std::string name = "first";
        f.entries = [&] {
            std::vector<MenuEntry> out;
            out.push_back(with_action(titled(name), [&ran, tag = name] { ran.push_back(tag); }));
            return out;
        };
        f.recording.dispatch(f.child, request(0, 0));
        NodeId first_row = f.overlay().rows.at(0);
        name = "second";
        f.recording.dispatch(f.child, request(0, 0));
        EXPECT_EQ(f.provider_calls, 2);
        // The first menu's row is gone with its command; the row shown now runs the new one.
        EXPECT_FALSE(f.recording.contains(first_row));
        NodeId second_row = f.overlay().rows.at(0);
        f.recording.dispatch(second_row, NativeEvent::tap(0, 0));
        EXPECT_EQ(ran, std::vector<std::string>{"second"});
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "has no handler"), 0u);
        f.recording.dispatch(f.cover(), NativeEvent::simple(qel_core::EventKind::CoverDismissed));
        ran.clear();

        name = "third";
        f.recording.dispatch(f.child, request(0, 0));
        f.recording.dispatch(f.overlay().rows.at(0), NativeEvent::tap(0, 0));
        EXPECT_EQ(ran, std::vector<std::string>{"third"});
    });
}

TEST(MenuOverlay, TappingARowClearsThePresentationBeforeTheCommandRuns) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::optional<std::string>> presented{std::string("menu")};
        std::vector<std::optional<std::string>> seen;
        MenuAction item;
        item.label = "Go";
        item.command = menu::register_command(
            std::make_shared<const std::function<void()>>([&] { seen.push_back(presented.get_untracked()); }));
        menus::MenuState state = menus::make_menu_state();
        state->borrow_mut()->items.push_back(MenuItem(item));
        NodeId overlay = menus::menu_overlay(state, presented)(root);
        Overlay built = overlay_of(recording, overlay);
        ASSERT_EQ(built.rows.size(), 1u);
        recording.dispatch(built.rows[0], NativeEvent::tap(1, 1));
        EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt}));

        // Other events on a row do nothing.
        presented.set(std::string("menu"));
        recording.dispatch(built.rows[0], NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(presented.get_untracked(), "menu");
    });
}

TEST(MenuOverlay, PanelFollowsTheAppearance) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::optional<std::string>> presented{std::nullopt};
        Overlay built = overlay_of(recording, menus::menu_overlay(menus::make_menu_state(), presented)(root));
        EXPECT_TRUE(built.rows.empty());
        const auto* props = recording.props_as<qel_pieces::decorators::ContainerProps>(built.panel);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->corner_radius, 8.0);
        EXPECT_EQ(props->background, qel_pieces::canvas::Paint(qel_pieces::canvas::Rgba{0.97, 0.97, 0.97, 1}));
        const auto* backdrop = recording.props_as<qel_pieces::decorators::ContainerProps>(built.backdrop);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->background, qel_pieces::canvas::Paint(qel_pieces::canvas::Rgba{0, 0, 0, 0}));

        recording.dark = true;
        qel_core::refresh_appearance();
        qel_reactive::flush_now();
        const auto& updates = recording.at(built.panel).updates;
        ASSERT_FALSE(updates.empty());
        const auto* dark = updates.back().get_if<qel_pieces::decorators::ContainerProps>();
        ASSERT_NE(dark, nullptr);
        EXPECT_EQ(dark->background, qel_pieces::canvas::Paint(qel_pieces::canvas::Rgba{0.22, 0.22, 0.24, 1}));
        EXPECT_EQ(dark->corner_radius, 8.0);
    });
}

// Children whose sizes are fixed per node; records proposals and frames.
TEST(MenuOverlay, PanelStaysInsideTheOverlayUnlessItHasNoRealSize) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::optional<std::string>> presented{std::nullopt};

        struct Case {
            double anchor_x, anchor_y;
            layout::Rect bounds;
            layout::Rect expected;
        };
        const Case cases[] = {
            {50, 60, {0, 0, 800, 600}, {50, 60, 220, 100}},      // room enough: at the anchor
            {700, 550, {0, 0, 800, 600}, {580, 500, 220, 100}},  // near the right and bottom edges
            {-10, -20, {0, 0, 800, 600}, {0, 0, 220, 100}},      // never before the origin
            {50, 60, {0, 0, 100, 50}, {0, 0, 220, 100}},         // larger than the overlay: at the origin
            {700, 550, {0, 0, 1, 600}, {700, 550, 220, 100}},    // no real width: at the anchor
            {700, 550, {0, 0, 800, 0.5}, {700, 550, 220, 100}},  // no real height: at the anchor
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.anchor_x);
            menus::MenuState state = menus::make_menu_state();
            state->borrow_mut()->anchor_x = c.anchor_x;
            state->borrow_mut()->anchor_y = c.anchor_y;
            Overlay built = overlay_of(recording, menus::menu_overlay(state, presented)(root));
            auto overlay_layout = recording.at(built.node).layout;
            ASSERT_NE(overlay_layout, nullptr);
            qel_test::FakeLayoutHost host;
            host.sizes[built.panel] = {220, 100};
            overlay_layout->place(host, {built.backdrop, built.panel}, c.bounds);
            EXPECT_EQ(host.placed.at(built.backdrop), (layout::Rect{0, 0, c.bounds.width, c.bounds.height}));
            EXPECT_EQ(host.last_proposal.at(built.backdrop), (layout::SizeProposal{c.bounds.width, c.bounds.height}));
            EXPECT_EQ(host.last_proposal.at(built.panel), (layout::SizeProposal{220.0, std::nullopt}));
            EXPECT_EQ(host.placed.at(built.panel), c.expected);
        }

        auto overlay_layout =
            recording.at(overlay_of(recording, menus::menu_overlay(menus::make_menu_state(), presented)(root)).node)
                .layout;
        qel_test::FakeLayoutHost host;
        EXPECT_EQ(overlay_layout->measure(host, {}, {300.0, std::nullopt}), (layout::Size{300, 0}));
        EXPECT_EQ(overlay_layout->measure(host, {}, {}), (layout::Size{0, 0}));
        // Missing children are no fault.
        overlay_layout->place(host, {}, {0, 0, 10, 10});
        EXPECT_TRUE(host.placed.empty());
    });
}

TEST(ContextMenu, FatalErrors) {
    on_fresh_thread([] {
        // Without a tree the handler cannot be registered.
        NodeId fake{1, 1};
        try {
            menus::context_menu([fake](const NodeId&) { return fake; },
                                [](double, double) { return std::vector<MenuEntry>{}; }, NodeId{1, 0});
            ADD_FAILURE() << "no panic";
        } catch (const qel::Panic& panic) {
            EXPECT_STREQ(panic.what(), "qel: no tree installed on this thread");
        }

        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root();
        qel_reactive::Signal<std::optional<std::string>> presented{std::nullopt};
        menus::MenuState state = menus::make_menu_state();
        auto held = state->borrow_mut();
        EXPECT_THROW((void)menus::menu_overlay(state, presented)(root), qel::Panic);
    });
}

}  // namespace
