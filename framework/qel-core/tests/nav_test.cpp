#include "qel_core/nav/nav.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace nav = qel_core::nav;
using Strings = std::vector<std::string>;

// A stack of pages that knows a fixed set of page names.
struct FakeStack {
    std::set<std::string> known;
    Strings pages;
    bool active = true;
    std::uint64_t rank = 0;
    std::uint64_t order = 0;
    Strings* log = nullptr;
    std::string label;

    void note(const std::string& what) {
        if (log) log->push_back(label + " " + what);
    }
};

nav::StackSpec spec_of(const std::shared_ptr<FakeStack>& stack) {
    nav::StackSpec spec;
    spec.select = [stack](const std::string& segment) {
        stack->note("select '" + segment + "'");
        if (segment.empty()) {
            stack->pages.clear();
            return true;
        }
        if (!stack->known.contains(segment)) return false;
        stack->pages = {segment};
        return true;
    };
    spec.back = [stack](bool) {
        if (stack->pages.empty()) return false;
        stack->note("back");
        stack->pages.pop_back();
        return true;
    };
    spec.name = [stack] { return stack->pages.empty() ? std::string() : stack->pages.back(); };
    spec.push = [stack](const std::string& segment) {
        if (!stack->known.contains(segment)) return false;
        stack->note("push " + segment);
        stack->pages.push_back(segment);
        return true;
    };
    spec.segments = [stack] { return stack->pages; };
    spec.rank = [stack] { return stack->rank; };
    spec.is_active = [stack] { return stack->active; };
    spec.order = stack->order;
    return spec;
}

std::shared_ptr<FakeStack> make_stack(std::string label, std::set<std::string> known, std::uint64_t order,
                                      Strings* log = nullptr) {
    auto stack = std::make_shared<FakeStack>();
    stack->label = std::move(label);
    stack->known = std::move(known);
    stack->order = order;
    stack->log = log;
    return stack;
}

TEST(RouteText, ParsesPathAndQueryLeniently) {
    struct Case {
        const char* text;
        Strings segments;
        nav::QueryPairs query;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"/", {}, {}},
        {"?", {}, {}},
        {"//a///b/", {"a", "b"}, {}},
        {"a?b", {"a"}, {{"b", ""}}},
        {"a?x=1=2", {"a"}, {{"x", "1=2"}}},
        {"a?&&x=1&", {"a"}, {{"x", "1"}}},
        {"a%2fb/c%2Fd", {"a/b", "c/d"}, {}},
        {"%zz/50%/x%4", {"%zz", "50%", "x%4"}, {}},
        {"caf%C3%A9/%FF", {"caf\xC3\xA9", "\xEF\xBF\xBD"}, {}},
    };
    for (const Case& c : cases) {
        nav::Route route = nav::parse_route(c.text);
        EXPECT_EQ(route.segments, c.segments) << c.text;
        EXPECT_EQ(route.query, c.query) << c.text;
    }
}

TEST(RouteText, FormatAndParseRoundTrip) {
    const std::vector<nav::Route> routes = {
        {{"settings", "about"}, {}},
        {{"a/b", "50%", "x?y", "k=v&w"}, {}},
        {{"caf\xC3\xA9"}, {{"seed", "12"}, {"q", "a&b=c"}}},
    };
    for (const nav::Route& route : routes) {
        std::string text = nav::format_route(route.segments, route.query);
        EXPECT_EQ(nav::parse_route(text), route) << text;
    }
    EXPECT_EQ(nav::format_route({"a/b", "caf\xC3\xA9"}, {}), "a%2Fb/caf\xC3\xA9");
    EXPECT_EQ(nav::format_route({"a"}, {{"k", "v"}}), "a?k=v");
}

TEST(Navigation, CurrentRouteComposesTheActiveStacksInOrder) {
    qel_test::on_fresh_thread([] {
        EXPECT_EQ(nav::current_route(), std::nullopt);
        Strings routes;
        nav::set_route_observer(
            [&](const std::string& route, const std::optional<std::string>&) { routes.push_back(route); });
        auto inner = make_stack("inner", {"rules"}, 2);
        auto outer = make_stack("outer", {"chess"}, 1);
        EXPECT_EQ(nav::register_stack(spec_of(inner)), 1u);
        EXPECT_EQ(nav::register_fallback(nav::StackSpec{}), 2u);
        EXPECT_EQ(nav::register_stack(spec_of(outer)), 3u);
        outer->active = false;
        EXPECT_EQ(nav::current_route(), "");
        outer->active = true;
        outer->pages = {"chess"};
        inner->pages = {"rules"};
        EXPECT_EQ(nav::current_route(), "chess/rules");
        nav::publish_route();
        nav::publish_route();
        EXPECT_EQ(routes, Strings{"chess/rules"});
    });
}

TEST(Navigation, DeepRouteReachesStacksThatRegisterLater) {
    qel_test::on_fresh_thread([] {
        Strings log;
        auto home = make_stack("home", {"chess", "puzzle"}, 1, &log);
        nav::register_stack(spec_of(home));
        EXPECT_TRUE(nav::navigate("chess/settings/sound?x=1"));
        EXPECT_EQ(home->pages, Strings{"chess"});
        EXPECT_EQ(nav::route_query(), (nav::QueryPairs{{"x", "1"}}));

        // The game's own stack registers once its page is mounted: reset to its root, then fed.
        auto game = make_stack("game", {"settings", "sound"}, 2, &log);
        log.clear();
        nav::register_stack(spec_of(game));
        EXPECT_EQ(log, (Strings{"game select ''", "game push settings", "game push sound"}));
        EXPECT_EQ(nav::current_route(), "chess/settings/sound");

        // The first segment names the page already shown: that stack is left alone, the nested one
        // is reset and takes the rest.
        log.clear();
        EXPECT_TRUE(nav::navigate("chess/settings"));
        EXPECT_EQ(log, (Strings{"game select ''", "game push settings"}));

        log.clear();
        EXPECT_FALSE(nav::navigate("pool/table"));
        EXPECT_TRUE(nav::navigate("puzzle"));
        EXPECT_EQ(home->pages, Strings{"puzzle"});
    });
}

TEST(Navigation, OpenRouteSkipsTheCurrentRouteAndWarnsOnMiss) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_test::on_fresh_thread([&] {
        Strings log;
        auto home = make_stack("home", {"chess"}, 1, &log);
        nav::register_stack(spec_of(home));
        nav::open_route("chess");
        log.clear();
        nav::open_route("chess");
        EXPECT_TRUE(log.empty());
        nav::open_route("chess?seed=1");  // a query never equals the current route
        EXPECT_EQ(log.size(), 1u);
        logger->clear();
        nav::open_route("nowhere\n");
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "requested route \"nowhere\\n\" did not match"), 1u);
    });
}

TEST(Navigation, LaunchDeepLinkSources) {
    qel_test::on_fresh_thread([] {
        qel::testing::ScopedEnv env;
        env.set("QEL_DEEPLINK", "");
        EXPECT_FALSE(nav::has_initial_deep_link());
        nav::set_pending_deep_link("settings");
        EXPECT_EQ(nav::initial_deep_link(), "settings");
        env.set("QEL_DEEPLINK", "chess");
        EXPECT_EQ(nav::initial_deep_link(), "chess");

        auto home = make_stack("home", {"chess"}, 1);
        nav::register_stack(spec_of(home));
        nav::apply_launch_deep_link();
        EXPECT_EQ(home->pages, Strings{"chess"});
    });
}

struct MemoryStore : nav::NavStore {
    std::map<std::string, std::string> values;
    std::optional<std::string> load(const std::string& key) override {
        auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void save(const std::string& key, const std::string& value) override { values[key] = value; }
};

TEST(Navigation, StoreAndResetKeepWhatTheyShould) {
    qel_test::on_fresh_thread([] {
        EXPECT_EQ(nav::load_nav_state("page"), std::nullopt);
        nav::save_nav_state("page", "ignored");
        auto store = std::make_shared<MemoryStore>();
        nav::set_nav_store(store);
        EXPECT_TRUE(nav::nav_store_installed());
        nav::save_nav_state("page", "sound");
        EXPECT_EQ(nav::load_nav_state("page"), "sound");

        nav::connect();
        nav::register_stack(spec_of(make_stack("home", {}, 1)));
        qel_test::RecordingTree::install();  // a tree installation clears the stacks and serials
        EXPECT_EQ(nav::current_route(), std::nullopt);
        EXPECT_EQ(nav::register_stack(spec_of(make_stack("home", {}, 1))), 1u);
        EXPECT_TRUE(nav::nav_store_installed());
    });
}

}  // namespace
