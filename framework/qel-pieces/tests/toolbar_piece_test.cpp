#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel_core/menu/menu.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace core = qel_core::toolbar;
namespace tbr = qel_spec::toolbar;
namespace tb = qel_pieces::toolbar;
using qel_pieces::Binding;
using qel_pieces::Text;
using U = tbr::ToolbarItemUpdate;
using Event = core::ToolbarEvent;

tb::Action counting(std::vector<std::string>& log, std::string entry) {
    return std::make_shared<const std::function<void()>>([&log, entry] { log.push_back(entry); });
}

template <class T>
Binding<T> bind(qel_reactive::Signal<T> signal) {
    return Binding<T>{[signal] { return signal.get(); }, [signal](T value) { signal.set(value); }};
}

// The window's native bar item with the id; fails the test when there is none.
const tbr::ToolbarItem& native_item(const RecordingTree& recording, NodeId window, const std::string& id) {
    static const tbr::ToolbarItem missing;
    auto bar = recording.header_bars.find(window);
    if (bar != recording.header_bars.end()) {
        for (const tbr::ToolbarItem& item : bar->second) {
            if (item.id == id) return item;
        }
    }
    ADD_FAILURE() << "no native bar item " << id;
    return missing;
}

std::vector<std::string> native_ids(const RecordingTree& recording, NodeId window) {
    std::vector<std::string> ids;
    auto bar = recording.header_bars.find(window);
    if (bar == recording.header_bars.end()) return ids;
    for (const tbr::ToolbarItem& item : bar->second) ids.push_back(item.id);
    return ids;
}

// The updates sent since `from`, in order.
std::vector<std::pair<NodeId, U>> toolbar_updates_since(const RecordingTree& recording, std::size_t from) {
    return {recording.toolbar_item_updates.begin() + static_cast<std::ptrdiff_t>(from),
            recording.toolbar_item_updates.end()};
}

TEST(ToolbarPiece, ItemsBecomeRecordsInTheWindowBar) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<std::string> log;
        qel_reactive::Signal<std::uint64_t> far{7};
        qel_reactive::Signal<std::uint64_t> none{3};
        qel_reactive::Signal<bool> bound{true};

        std::vector<tb::ToolbarItem> items;
        tb::ToolbarItem save = tb::button("save", qel_pieces::text_from_str("Save"));
        save.tooltip = qel_pieces::text_from_str("Save the file");
        save.icon = tb::Icon::of_symbol(qel_spec::Symbol::New);
        save.action = counting(log, "save");
        items.push_back(std::move(save));
        tb::ToolbarItem lead = tb::button("lead", qel_pieces::text_from_str("Lead"));
        lead.placement = core::ToolbarPlacement::Leading;
        lead.enabled = false;
        items.push_back(std::move(lead));
        tb::ToolbarItem view("view",
                             tb::ToolbarItemKind::Segmented{{{qel_pieces::text_from_str("A"), {}},
                                                             {qel_pieces::text_from_str("B"), tb::Icon::named("b")},
                                                             {qel_pieces::text_from_str("C"), {}}},
                                                            bind(far)});
        items.push_back(std::move(view));
        items.emplace_back("empty", tb::ToolbarItemKind::Segmented{{}, bind(none)});
        items.emplace_back("bound", tb::ToolbarItemKind::BoundToggle{bind(bound)});
        items.emplace_back(
            "shown", tb::ToolbarItemKind::Toggle{std::make_shared<const std::function<bool()>>([] { return false; })});
        tb::ToolbarItem note("note", tb::ToolbarItemKind::Label{});
        note.title = qel_pieces::text_from_str("Draft");
        note.action = counting(log, "never");
        items.push_back(std::move(note));
        tb::ToolbarItem gap("gap", tb::ToolbarItemKind::Separator{});
        gap.action = counting(log, "never");
        items.push_back(std::move(gap));

        // A frame's style byte reaches every record of the mounting.
        core::with_frame(core::ScopeFrame{root, root, nullptr, core::ToolbarPlacement::LeadingSecond},
                         [&] { tb::mount_toolbar(std::nullopt, std::move(items)); });

        EXPECT_EQ(native_ids(recording, root),
                  (std::vector<std::string>{"lead", "save", "view", "empty", "bound", "shown", "note", "gap"}));
        const tbr::ToolbarItem& saved = native_item(recording, root, "save");
        EXPECT_EQ(saved.label, "Save");
        EXPECT_EQ(saved.tooltip, std::optional<std::string>("Save the file"));
        EXPECT_EQ(saved.icon, tb::Icon::of_symbol(qel_spec::Symbol::New));
        EXPECT_EQ(saved.kind.tag(), tbr::ToolbarItemKind::Tag::Button);
        EXPECT_NE(saved.action, 0u);
        EXPECT_TRUE(saved.enabled);
        EXPECT_EQ(saved.scope_style, core::ToolbarPlacement::LeadingSecond);
        EXPECT_EQ(saved.placement, core::ToolbarPlacement::Default);

        const tbr::ToolbarItem& leading = native_item(recording, root, "lead");
        EXPECT_FALSE(leading.enabled);
        EXPECT_EQ(leading.action, 0u);  // a button without an action does nothing
        EXPECT_EQ(leading.placement, core::ToolbarPlacement::Leading);

        // The selection is clamped into the segments; no segments give 0.
        const auto* view_kind = native_item(recording, root, "view").kind.as<tbr::SegmentedKind>();
        ASSERT_NE(view_kind, nullptr);
        EXPECT_EQ(view_kind->selected, 2u);
        ASSERT_EQ(view_kind->segments.size(), 3u);
        EXPECT_EQ(view_kind->segments[1], (tbr::ToolbarSegment{"B", tb::Icon::named("b")}));
        EXPECT_EQ(native_item(recording, root, "empty").kind.as<tbr::SegmentedKind>()->selected, 0u);
        EXPECT_TRUE(native_item(recording, root, "bound").kind.as<tbr::ToggleKind>()->on);
        EXPECT_FALSE(native_item(recording, root, "shown").kind.as<tbr::ToggleKind>()->on);
        EXPECT_EQ(native_item(recording, root, "note").kind.tag(), tbr::ToolbarItemKind::Tag::Text);
        EXPECT_EQ(native_item(recording, root, "note").label, "Draft");
        EXPECT_EQ(native_item(recording, root, "note").action, 0u);
        EXPECT_EQ(native_item(recording, root, "gap").kind.tag(), tbr::ToolbarItemKind::Tag::Separator);
        EXPECT_EQ(native_item(recording, root, "gap").action, 0u);
        EXPECT_EQ(native_item(recording, root, "gap").label, "");
        EXPECT_FALSE(native_item(recording, root, "gap").tooltip.has_value());

        // An out-of-range selection that the app writes is ignored by the bar.
        far.set(9);
        qel_reactive::flush_now();
        EXPECT_EQ(native_item(recording, root, "view").kind.as<tbr::SegmentedKind>()->selected, 2u);
        EXPECT_TRUE(log.empty());
    });
}

TEST(ToolbarPiece, BoundToggleFollowsItsBindingBothWays) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> on{false};
        std::vector<std::string> log;
        tb::ToolbarItem item("bold", tb::ToolbarItemKind::BoundToggle{bind(on)});
        // The action sees the value the user chose already written.
        item.action = std::make_shared<const std::function<void()>>(
            [&] { log.push_back(on.get_untracked() ? "action:on" : "action:off"); });
        tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(std::move(item)));

        std::size_t before = recording.toolbar_item_updates.size();
        on.set(true);
        qel_reactive::flush_now();
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, root);
        EXPECT_EQ(sent[0].second, (U{"bold", U::SetOn{true}}));
        EXPECT_TRUE(native_item(recording, root, "bold").kind.as<tbr::ToggleKind>()->on);
        on.set(true);  // unchanged: nothing
        qel_reactive::flush_now();
        EXPECT_EQ(recording.toolbar_item_updates.size(), before + 1);

        // The user switches it off in the bar.
        before = recording.toolbar_item_updates.size();
        core::handle_event(native_item(recording, root, "bold").action, Event{Event::Toggled{false}});
        EXPECT_FALSE(on.get_untracked());
        EXPECT_EQ(log, (std::vector<std::string>{"action:off"}));
        sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);  // the effect reports the settled value once
        EXPECT_EQ(sent[0].second, (U{"bold", U::SetOn{false}}));
        EXPECT_FALSE(native_item(recording, root, "bold").kind.as<tbr::ToggleKind>()->on);

        // Events of other kinds are ignored.
        core::handle_event(native_item(recording, root, "bold").action, Event{Event::Selected{1}});
        EXPECT_FALSE(on.get_untracked());
        EXPECT_EQ(log.size(), 1u);
    });
}

TEST(ToolbarPiece, ToggleAlwaysShowsTheAppStateAfterTheUserFlipsIt) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> state{false};
        bool obey = false;  // whether the action changes the app's state
        int runs = 0;
        tb::ToolbarItem item("pin", tb::ToolbarItemKind::Toggle{std::make_shared<const std::function<bool()>>(
                                        [state] { return state.get(); })});
        item.action = std::make_shared<const std::function<void()>>([&] {
            ++runs;
            if (obey) state.set(!state.get_untracked());
        });
        tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(std::move(item)));
        std::uint64_t handle = native_item(recording, root, "pin").action;

        // The action leaves the state alone: the control is put back at once.
        std::size_t before = recording.toolbar_item_updates.size();
        core::handle_event(handle, Event{Event::Toggled{true}});
        EXPECT_EQ(runs, 1);
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"pin", U::SetOn{false}}));
        EXPECT_FALSE(native_item(recording, root, "pin").kind.as<tbr::ToggleKind>()->on);

        // Flipped to the state the app already reports: no action, still the resync.
        before = recording.toolbar_item_updates.size();
        core::handle_event(handle, Event{Event::Toggled{false}});
        EXPECT_EQ(runs, 1);
        sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"pin", U::SetOn{false}}));

        // An action that changes the state: the control ends up on.
        obey = true;
        core::handle_event(handle, Event{Event::Toggled{true}});
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(state.get_untracked());
        EXPECT_TRUE(native_item(recording, root, "pin").kind.as<tbr::ToggleKind>()->on);

        // The app changes the state by itself.
        before = recording.toolbar_item_updates.size();
        state.set(false);
        qel_reactive::flush_now();
        sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"pin", U::SetOn{false}}));
    });
}

TEST(ToolbarPiece, SegmentedSelectionBothWays) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::uint64_t> selection{0};
        std::vector<std::string> log;
        tb::ToolbarItem item("mode", tb::ToolbarItemKind::Segmented{{{qel_pieces::text_from_str("List"), {}},
                                                                     {qel_pieces::text_from_str("Grid"), {}},
                                                                     {qel_pieces::text_from_str("Flow"), {}}},
                                                                    bind(selection)});
        item.action = std::make_shared<const std::function<void()>>(
            [&] { log.push_back("chose " + std::to_string(selection.get_untracked())); });
        tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(std::move(item)));

        std::size_t before = recording.toolbar_item_updates.size();
        selection.set(1);
        qel_reactive::flush_now();
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"mode", U::SetSelected{1}}));
        EXPECT_EQ(native_item(recording, root, "mode").kind.as<tbr::SegmentedKind>()->selected, 1u);

        core::handle_event(native_item(recording, root, "mode").action, Event{Event::Selected{2}});
        EXPECT_EQ(selection.get_untracked(), 2u);
        EXPECT_EQ(log, (std::vector<std::string>{"chose 2"}));
        EXPECT_EQ(native_item(recording, root, "mode").kind.as<tbr::SegmentedKind>()->selected, 2u);
    });
}

TEST(ToolbarPiece, ButtonsAndMenusRunTheirActionsThroughCommands) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<std::string> log;
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        std::vector<tb::ToolbarItem> items;
        tb::ToolbarItem share = tb::button("share", qel_pieces::text_from_str("Share"));
        share.action = counting(log, "share");
        items.push_back(std::move(share));
        qel_pieces::menus::MenuEntry open;
        open.title = qel_pieces::text_from_str("Open");
        open.action = counting(log, "open");
        qel_pieces::menus::MenuEntry close;
        close.title = qel_pieces::text_from_str("Close");
        close.action = counting(log, "close");
        qel_pieces::menus::MenuEntry rule;
        rule.separator = true;
        tb::ToolbarItem file("file", tb::ToolbarItemKind::Menu{{open, rule, close}});
        file.title = qel_pieces::text_from_str("File");
        file.action = counting(log, "file");
        items.push_back(std::move(file));
        qel_reactive::with_owner(screen, [&] { tb::mount_toolbar(std::nullopt, std::move(items)); });

        // Presses come back with the stable handles the bar carries.
        qel_core::menu::activate_item(native_item(recording, root, "share").action);
        const tbr::ToolbarItem& menu = native_item(recording, root, "file");
        const auto* entries = menu.kind.as<tbr::MenuKind>();
        ASSERT_NE(entries, nullptr);
        ASSERT_EQ(entries->items.size(), 3u);
        EXPECT_EQ(entries->items[0].action()->label, "Open");
        EXPECT_TRUE(entries->items[1].is_separator());
        qel_core::menu::activate_item(entries->items[2].action()->command);
        qel_core::menu::activate_item(menu.action);
        EXPECT_EQ(log, (std::vector<std::string>{"share", "close", "file"}));

        // Once the screen goes, its commands go with its items.
        std::vector<std::uint64_t> commands;
        for (const tbr::ToolbarItem& item : core::snapshot()) commands.push_back(core::resolve_handle(item.action));
        for (const qel_core::menu::MenuItem& entry : entries->items) {
            if (entry.action()) commands.push_back(core::resolve_handle(entry.action()->command));
        }
        ASSERT_EQ(commands.size(), 4u);
        qel_reactive::dispose_owner(screen);
        EXPECT_TRUE(native_ids(recording, root).empty());
        for (std::uint64_t command : commands) EXPECT_FALSE(qel_core::menu::lookup_command(command).has_value());
    });
}

TEST(ToolbarPiece, EnabledFollowsOnlyAFunction) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> ready{false};
        qel_reactive::Signal<int> unrelated{0};
        std::vector<tb::ToolbarItem> items;
        tb::ToolbarItem fixed = tb::button("fixed", qel_pieces::text_from_str("Fixed"));
        items.push_back(std::move(fixed));
        tb::ToolbarItem send = tb::button("send", qel_pieces::text_from_str("Send"));
        send.enabled = qel_pieces::Source<bool>::from_fn([ready, unrelated] {
            unrelated.get();
            return ready.get();
        });
        items.push_back(std::move(send));
        tb::mount_toolbar(std::nullopt, std::move(items));
        EXPECT_FALSE(native_item(recording, root, "send").enabled);
        EXPECT_TRUE(native_item(recording, root, "fixed").enabled);

        std::size_t before = recording.toolbar_item_updates.size();
        ready.set(true);
        qel_reactive::flush_now();
        unrelated.set(1);  // the same answer: nothing more
        qel_reactive::flush_now();
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"send", U::SetEnabled{true}}));
        EXPECT_TRUE(native_item(recording, root, "send").enabled);
    });
}

TEST(ToolbarPiece, TitlesFollowTheirTextsByRelabelling) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_localization::set_locale("en");
        qel_reactive::Signal<int> unread{2};
        std::vector<tb::ToolbarItem> items;
        tb::ToolbarItem inbox =
            tb::button("inbox", Text::dynamic([unread] { return "Inbox (" + std::to_string(unread.get()) + ")"; }));
        inbox.tooltip = Text::dynamic([] { return qel_localization::tr("qel_toggle_sidebar"); });
        qel_reactive::Signal<bool> bold{false};
        items.push_back(std::move(inbox));
        tb::ToolbarItem plain("bold", tb::ToolbarItemKind::BoundToggle{bind(bold)});
        plain.title = qel_pieces::text_from_str("Bold");
        items.push_back(std::move(plain));
        tb::mount_toolbar(std::nullopt, std::move(items));
        EXPECT_EQ(native_item(recording, root, "inbox").label, "Inbox (2)");
        EXPECT_EQ(native_item(recording, root, "inbox").tooltip, std::optional<std::string>("Toggle Sidebar"));

        // State set through the bar survives the relabelling.
        core::handle_event(native_item(recording, root, "bold").action, Event{Event::Toggled{true}});
        std::size_t calls = recording.header_item_calls.size();
        std::size_t before = recording.toolbar_item_updates.size();
        unread.set(3);
        qel_reactive::flush_now();
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, (U{"inbox", U::SetLabel{"Inbox (3)", "Toggle Sidebar"}}));
        EXPECT_EQ(recording.header_item_calls.size(), calls);  // no structural change
        EXPECT_TRUE(native_item(recording, root, "bold").kind.as<tbr::ToggleKind>()->on);

        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        EXPECT_EQ(native_item(recording, root, "inbox").tooltip,
                  std::optional<std::string>("Seitenleiste ein- oder ausblenden"));
        EXPECT_EQ(native_item(recording, root, "bold").label, "Bold");
        EXPECT_TRUE(native_item(recording, root, "bold").kind.as<tbr::ToggleKind>()->on);
    });
}

TEST(ToolbarPiece, DynamicListRebuildsOnItsSourcesAndTheLocale) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_localization::set_locale("en");
        qel_reactive::Signal<bool> editing{false};
        std::vector<qel_reactive::OwnerKey> run_owners;
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        qel_reactive::with_owner(screen, [&] {
            tb::mount_toolbar(std::nullopt, tb::ToolbarItems::dynamic([&, editing, root] {
                                  run_owners.push_back(qel_reactive::current_owner());
                                  std::vector<tb::ToolbarItem> items;
                                  items.push_back(qel_pieces::sidebar_toggle_button(root));
                                  if (editing.get())
                                      items.push_back(tb::button("done", qel_pieces::text_from_str("Done")));
                                  return items;
                              }));
        });
        EXPECT_EQ(native_ids(recording, root), (std::vector<std::string>{"qel::sidebar_toggle"}));
        EXPECT_EQ(native_item(recording, root, "qel::sidebar_toggle").label, "Toggle Sidebar");

        editing.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(native_ids(recording, root), (std::vector<std::string>{"qel::sidebar_toggle", "done"}));
        ASSERT_EQ(run_owners.size(), 2u);
        EXPECT_FALSE(qel_reactive::owner_alive(run_owners[0]));  // the previous items' scope is gone
        EXPECT_TRUE(qel_reactive::owner_alive(run_owners[1]));

        // The list function reads no text, yet the items are rebuilt in the new language.
        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        ASSERT_EQ(run_owners.size(), 3u);
        EXPECT_EQ(native_item(recording, root, "qel::sidebar_toggle").label, "Seitenleiste ein- oder ausblenden");

        qel_reactive::dispose_owner(screen);
        EXPECT_TRUE(native_ids(recording, root).empty());
        EXPECT_FALSE(qel_reactive::owner_alive(run_owners[2]));
        editing.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(run_owners.size(), 3u);
    });
}

TEST(ToolbarPiece, SidebarToggleIsTranslatedOnceAndTogglesTheSidebar) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_localization::set_locale("en");
        tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(qel_pieces::sidebar_toggle_button(root)));
        const tbr::ToolbarItem& item = native_item(recording, root, "qel::sidebar_toggle");
        EXPECT_EQ(item.label, "Toggle Sidebar");
        EXPECT_EQ(item.icon, tb::Icon::of_symbol(qel_spec::Symbol::Sidebar));
        EXPECT_EQ(item.placement, core::ToolbarPlacement::Leading);
        qel_core::menu::activate_item(item.action);
        EXPECT_EQ(recording.toggled_sidebars, (std::vector<NodeId>{root}));

        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        EXPECT_EQ(native_item(recording, root, "qel::sidebar_toggle").label, "Toggle Sidebar");
    });
}

TEST(ToolbarPiece, ScopeVisibilityHidesAndRestoresTheItems) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> shown{true};
        auto visible = std::make_shared<const std::function<bool()>>([shown] { return shown.get(); });
        core::with_frame(core::ScopeFrame{root, root, visible, core::ToolbarPlacement::Default}, [&] {
            tb::mount_toolbar(std::nullopt,
                              qel_pieces::one_item_vec(tb::button("page", qel_pieces::text_from_str("Page"))));
        });
        EXPECT_EQ(native_ids(recording, root), (std::vector<std::string>{"page"}));
        shown.set(false);
        qel_reactive::flush_now();
        EXPECT_TRUE(native_ids(recording, root).empty());
        shown.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(native_ids(recording, root), (std::vector<std::string>{"page"}));
    });
}

TEST(ToolbarPiece, UntargetedToolbarsInTwoWindowsKeepTheirStateApart) {
    with_tree([](RecordingTree& recording, NodeId first) {
        NodeId second = recording.make_root();
        qel_reactive::Signal<bool> first_on{false};
        qel_reactive::Signal<bool> second_on{false};
        tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(
                                            tb::ToolbarItem("bold", tb::ToolbarItemKind::BoundToggle{bind(first_on)})));
        qel_core::tree::with_window_root(second, [&] {
            tb::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(tb::ToolbarItem(
                                                "bold", tb::ToolbarItemKind::BoundToggle{bind(second_on)})));
        });

        std::size_t before = recording.toolbar_item_updates.size();
        first_on.set(true);
        qel_reactive::flush_now();
        auto sent = toolbar_updates_since(recording, before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, first);
        EXPECT_TRUE(native_item(recording, first, "bold").kind.as<tbr::ToggleKind>()->on);
        EXPECT_FALSE(native_item(recording, second, "bold").kind.as<tbr::ToggleKind>()->on);

        // A later rebuild of the second window keeps its own state too.
        core::mark_dirty();
        EXPECT_FALSE(native_item(recording, second, "bold").kind.as<tbr::ToggleKind>()->on);

        // Explicit targets address their own items.
        NodeId target = recording.make_root();
        qel_reactive::Signal<bool> targeted{false};
        tb::mount_toolbar(target, qel_pieces::one_item_vec(
                                      tb::ToolbarItem("italic", tb::ToolbarItemKind::BoundToggle{bind(targeted)})));
        EXPECT_EQ(tb::toolbar_owner(target), (core::ToolbarOwner{1, target}));
        EXPECT_EQ(tb::toolbar_owner(std::nullopt), (core::ToolbarOwner{0, first}));
        targeted.set(true);
        qel_reactive::flush_now();
        EXPECT_TRUE(native_item(recording, first, "italic").kind.as<tbr::ToggleKind>()->on);
    });
}

}  // namespace
