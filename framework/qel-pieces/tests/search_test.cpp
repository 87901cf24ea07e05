#include "qel_pieces/search.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel_core/menu/commands.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/toolbar/toolbar.hpp"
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
namespace nav = qel_pieces::nav;
using qel_pieces::Text;
using U = tbr::ToolbarItemUpdate;
using Event = core::ToolbarEvent;

qel_pieces::Binding<std::string> bind(qel_reactive::Signal<std::string> signal) {
    return {[signal] { return signal.get(); }, [signal](std::string text) { signal.set(std::move(text)); }};
}

// Suggestions: the text followed by "1" and "2", none for an empty text; counts the calls.
nav::SuggestionsCallback suggest(int& calls) {
    return std::make_shared<const std::function<std::vector<std::string>(const std::string&)>>(
        [&calls](const std::string& text) {
            ++calls;
            if (text.empty()) return std::vector<std::string>{};
            return std::vector<std::string>{text + "1", text + "2"};
        });
}

const tbr::ToolbarItem* search_item(const RecordingTree& recording, NodeId window) {
    auto bar = recording.header_bars.find(window);
    if (bar == recording.header_bars.end()) return nullptr;
    for (const tbr::ToolbarItem& item : bar->second) {
        if (item.id == "qel::search") return &item;
    }
    return nullptr;
}

// The service's copy of the item (the recording tree's copy never sees what the user typed).
tbr::ToolbarItem service_item() {
    for (const tbr::ToolbarItem& item : core::snapshot()) {
        if (item.id == "qel::search") return item;
    }
    ADD_FAILURE() << "no search item";
    return {};
}

std::vector<U> updates_since(const RecordingTree& recording, std::size_t from) {
    std::vector<U> updates;
    for (std::size_t i = from; i < recording.toolbar_item_updates.size(); ++i) {
        updates.push_back(recording.toolbar_item_updates[i].second);
    }
    return updates;
}

TEST(SearchPiece, LocationFollowsTheBackendsCapabilities) {
    using enum qel_core::tree::Support;
    struct Case {
        std::uint8_t requested;
        std::optional<qel_core::tree::Support> answer_57;  // absent: the backend does not know the code
        std::optional<qel_core::tree::Support> answer_58;
        std::uint8_t resolved;
    };
    const Case cases[] = {
        {0, Native, Native, 1},     {0, NotOffered, Native, 2},   {0, Native, NotOffered, 2},
        {0, Partly, Partly, 1},     {0, std::nullopt, Native, 2}, {1, NotOffered, Native, 1},
        {1, Native, NotOffered, 2}, {1, NotOffered, Partly, 1},   {2, Native, Native, 2},
        {9, Native, Native, 2},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            RecordingTree& recording = RecordingTree::install();
            recording.make_root();
            if (c.answer_57) recording.support_table[57] = *c.answer_57;
            if (c.answer_58) recording.support_table[58] = *c.answer_58;
            nav::Search search;
            search.location = static_cast<nav::SearchLocation>(c.requested);
            EXPECT_EQ(nav::search_props(search).location, static_cast<nav::SearchLocation>(c.resolved))
                << "requested " << int(c.requested) << " answers " << int(c.answer_57.value_or(NotOffered)) << "/"
                << int(c.answer_58.value_or(NotOffered));
        });
    }
}

TEST(SearchPiece, PropsSnapshotReadsEverySourceWithoutTracking) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        qel_reactive::Signal<std::string> query{"ab"};
        qel_reactive::Signal<std::uint64_t> scope{2};
        int calls = 0;
        nav::Search search;
        search.scopes = {qel_pieces::text_from_str("All"), Text::dynamic([] { return std::string("Mine"); })};
        search.placeholder = Text::dynamic([] { return std::string("Find"); });
        search.query = bind(query);
        search.scope = qel_pieces::Source<std::uint64_t>::from_fn([scope] { return scope.get(); });
        search.suggestions = suggest(calls);
        search.location = nav::SearchLocation::InTree;

        int runs = 0;
        qel_reactive::Effect probe([&] {
            ++runs;
            nav::search_props(search);
        });
        nav::SearchProps props = nav::search_props(search);
        EXPECT_EQ(props,
                  (nav::SearchProps{"ab", "Find", {"All", "Mine"}, {"ab1", "ab2"}, 2, nav::SearchLocation::InTree}));
        query.set("abc");
        scope.set(3);
        qel_reactive::flush_now();
        EXPECT_EQ(runs, 1);

        nav::Search bare;
        EXPECT_EQ(nav::search_props(bare), (nav::SearchProps{"", "", {}, {}, 0, nav::SearchLocation::InTree}));
    });
}

TEST(SearchPiece, ToolbarFieldKeepsTextInStepWithoutEcho) {
    with_tree([](RecordingTree& recording, NodeId root) {
        recording.support_table[57] = qel_core::tree::Support::Native;
        recording.support_table[58] = qel_core::tree::Support::Native;
        qel_reactive::Signal<std::string> query{"ca"};
        int calls = 0;
        std::vector<std::string> submitted;
        std::vector<std::string> writes;
        nav::Search search;
        search.placeholder = qel_pieces::text_from_str("Search");
        // The binding logs each write the field makes, and settles the app at once: the text
        // effect runs before the write returns.
        search.query = {[query] { return query.get(); },
                        [query, &writes](std::string text) {
                            writes.push_back(text);
                            query.set(std::move(text));
                            qel_reactive::flush_now();
                        }};
        search.suggestions = suggest(calls);
        search.on_submit = std::make_shared<const std::function<void(const std::string&)>>(
            [&](const std::string& text) { submitted.push_back(text); });

        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        nav::SearchProps props = nav::search_props(search);
        ASSERT_EQ(props.location, nav::SearchLocation::Toolbar);
        std::size_t before = recording.toolbar_item_updates.size();
        qel_reactive::with_owner(screen, [&] { nav::search(search, NodeId{}, std::nullopt, props); });

        const tbr::ToolbarItem* item = search_item(recording, root);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label, "Search");
        EXPECT_EQ(item->kind, (tbr::ToolbarItemKind{tbr::SearchKind{"ca", "Search", {"ca1", "ca2"}}}));
        EXPECT_NE(item->action, 0u);
        EXPECT_TRUE(item->enabled);
        EXPECT_EQ(item->scope_style, core::ToolbarPlacement::AfterDefault);
        EXPECT_EQ(item->placement, core::ToolbarPlacement::Trailing);
        // The suggestions the snapshot already carries are not sent again.
        EXPECT_TRUE(updates_since(recording, before).empty());

        // The user types: the binding gets the text, and nothing but the new suggestions goes back.
        std::uint64_t handle = item->action;
        core::handle_event(handle, Event{Event::TextChanged{"cat"}});
        EXPECT_EQ(writes, (std::vector<std::string>{"cat"}));
        EXPECT_EQ(query.get_untracked(), "cat");
        EXPECT_EQ(updates_since(recording, before),
                  (std::vector<U>{U{"qel::search", U::SetSuggestions{{"cat1", "cat2"}}}}));
        EXPECT_EQ(service_item().kind.as<tbr::SearchKind>()->text, "cat");

        core::handle_event(handle, Event{Event::Submitted{"cat"}});
        EXPECT_EQ(submitted, (std::vector<std::string>{"cat"}));
        EXPECT_EQ(writes.size(), 1u);

        // The app sets the text: the field gets it once; the text it already shows is not resent.
        before = recording.toolbar_item_updates.size();
        query.set("dog");
        qel_reactive::flush_now();
        query.set("dog");
        qel_reactive::flush_now();
        EXPECT_EQ(updates_since(recording, before),
                  (std::vector<U>{U{"qel::search", U::SetText{"dog"}},
                                  U{"qel::search", U::SetSuggestions{{"dog1", "dog2"}}}}));
        EXPECT_EQ(search_item(recording, root)->kind.as<tbr::SearchKind>()->text, "dog");

        // Typed back to a text the effect saw before: still not echoed.
        before = recording.toolbar_item_updates.size();
        core::handle_event(handle, Event{Event::TextChanged{"cat"}});
        EXPECT_EQ(updates_since(recording, before),
                  (std::vector<U>{U{"qel::search", U::SetSuggestions{{"cat1", "cat2"}}}}));

        qel_reactive::dispose_owner(screen);
        EXPECT_EQ(search_item(recording, root), nullptr);
        EXPECT_FALSE(core::lookup_handler(handle).has_value());
    });
}

TEST(SearchPiece, ReactivePlaceholderKeepsWhatTheFieldShows) {
    with_tree([](RecordingTree& recording, NodeId root) {
        recording.support_table[57] = qel_core::tree::Support::Native;
        recording.support_table[58] = qel_core::tree::Support::Native;
        qel_reactive::Signal<std::string> query{""};
        qel_reactive::Signal<std::string> hint{"Find"};
        int calls = 0;
        nav::Search search;
        search.placeholder = Text::dynamic([hint] { return hint.get(); });
        search.query = bind(query);
        search.suggestions = suggest(calls);
        search.location = nav::SearchLocation::Toolbar;
        nav::search(search, NodeId{}, std::nullopt, nav::search_props(search));

        core::handle_event(search_item(recording, root)->action, Event{Event::TextChanged{"ox"}});
        std::size_t calls_before = recording.header_item_calls.size();
        std::size_t before = recording.toolbar_item_updates.size();
        hint.set("Find animals");
        qel_reactive::flush_now();
        EXPECT_EQ(recording.header_item_calls.size(), calls_before);
        EXPECT_EQ(updates_since(recording, before),
                  (std::vector<U>{U{"qel::search", U::SetPlaceholder{"Find animals"}},
                                  U{"qel::search", U::SetLabel{"Find animals", std::nullopt}}}));
        EXPECT_EQ(service_item().kind, (tbr::ToolbarItemKind{tbr::SearchKind{"ox", "Find animals", {"ox1", "ox2"}}}));
        EXPECT_EQ(service_item().label, "Find animals");
    });
}

TEST(SearchPiece, InTreeFieldIsRegisteredAndUpdatedThroughItsNode) {
    with_tree([](RecordingTree& recording, NodeId root) {
        recording.support_table[57] = qel_core::tree::Support::NotOffered;
        qel_reactive::Signal<std::string> query{""};
        qel_reactive::Signal<std::uint64_t> scope{0};
        int calls = 0;
        nav::Search search;
        search.query = bind(query);
        search.scope = qel_pieces::Source<std::uint64_t>::from_fn([scope] { return scope.get(); });
        search.suggestions = suggest(calls);

        nav::SearchProps props = nav::search_props(search);
        ASSERT_EQ(props.location, nav::SearchLocation::InTree);
        NodeId field = qel_core::tree::mount_element(root, nav::kSearchFieldKind, qel_core::AnyValue(props), {});
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        qel_reactive::NodeKey last =
            qel_reactive::with_owner(screen, [&] { return nav::search(search, field, std::nullopt, props); });
        EXPECT_TRUE(qel_reactive::node_alive(last));
        EXPECT_EQ(qel_core::search_field_for_active_window(), std::optional<NodeId>(field));
        EXPECT_TRUE(recording.at(field).updates.empty());
        EXPECT_TRUE(recording.header_bars[root].empty());

        query.set("owl");
        scope.set(1);
        qel_reactive::flush_now();
        scope.set(1);
        qel_reactive::flush_now();
        std::vector<nav::SearchUpdate> updates;
        for (const qel_core::AnyValue& update : recording.at(field).updates)
            updates.push_back(update.get<nav::SearchUpdate>());
        ASSERT_EQ(updates.size(), 3u);
        EXPECT_EQ(updates[0], (nav::SearchUpdate{nav::SearchUpdate::SetText{"owl"}}));
        EXPECT_EQ(updates[0].variant(), 1u);
        EXPECT_EQ(updates[1], (nav::SearchUpdate{nav::SearchUpdate::SetScope{1}}));
        EXPECT_EQ(updates[1].variant(), 2u);
        EXPECT_EQ(updates[2], (nav::SearchUpdate{nav::SearchUpdate::SetSuggestions{{"owl1", "owl2"}}}));
        EXPECT_EQ(updates[2].variant(), 3u);
        EXPECT_TRUE(recording.toolbar_item_updates.empty());

        qel_reactive::dispose_owner(screen);
        EXPECT_FALSE(qel_reactive::node_alive(last));
        EXPECT_EQ(qel_core::search_field_for_active_window(), std::nullopt);
        query.set("bat");
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(field).updates.size(), 3u);
    });
}

}  // namespace
