#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace nav = qel_core::nav;
namespace tree = qel_core::tree;
using qel_core::AnyValue;
using qel_core::NodeId;
using Strings = std::vector<std::string>;

struct BackTree : qel_test::RecordingTree {
    std::vector<bool> capture;
    std::optional<AnyValue> model;
    void set_back_available(bool available) override { capture.push_back(available); }
    std::optional<AnyValue> tree_model_of(NodeId) override { return model; }
};

// A stack with `depth` pages that pops one per back.
nav::StackSpec popping(const std::string& name, int depth, std::uint64_t rank, std::uint64_t order, Strings& log) {
    auto pages = std::make_shared<int>(depth);
    nav::StackSpec spec;
    spec.back = [pages, name, &log](bool flag) {
        EXPECT_FALSE(flag);
        log.push_back(name);
        if (*pages == 0) return false;
        --*pages;
        return true;
    };
    spec.segments = [pages, name] { return Strings(static_cast<std::size_t>(*pages), name); };
    spec.rank = [rank] { return rank; };
    spec.is_active = [] { return true; };
    spec.order = order;
    return spec;
}

nav::BackHandler handler(NodeId node, std::uint64_t priority, std::optional<bool> enabled, std::string name,
                         Strings& log) {
    nav::BackHandler back;
    back.node = node;
    back.priority = [priority] { return priority; };
    back.enabled_value = [enabled]() -> std::optional<AnyValue> {
        if (!enabled) return std::nullopt;
        return AnyValue(*enabled);
    };
    back.enabled_test = [](const AnyValue& value) { return value.get<bool>(); };
    back.action = [name, &log] { log.push_back(name); };
    return back;
}

TEST(BackNavigation, NothingToGoBackToStillPublishes) {
    qel_test::on_fresh_thread([] {
        int published = 0;
        nav::register_stack(nav::StackSpec{});
        nav::set_route_observer([&](const std::string&, const std::optional<std::string>&) { ++published; });
        nav::route_changed("elsewhere", std::nullopt);
        published = 0;
        EXPECT_FALSE(nav::go_back());
        EXPECT_EQ(published, 1);
    });
}

TEST(BackNavigation, InnerStacksGoBackFirstThenOuterThenHandlers) {
    qel_test::on_fresh_thread([] {
        Strings log;
        nav::register_stack(popping("outer", 1, 0, 1, log));
        nav::register_stack(popping("inner", 1, 0, 2, log));
        nav::register_back_handler(handler(NodeId{1, 1}, 0, true, "handler", log));
        EXPECT_EQ(nav::current_route(), "outer/inner");
        EXPECT_TRUE(nav::go_back());
        EXPECT_EQ(nav::current_route(), "outer");
        EXPECT_TRUE(nav::go_back());
        EXPECT_EQ(nav::current_route(), "");
        log.clear();
        EXPECT_TRUE(nav::go_back());  // both stacks refuse; the handler acts
        EXPECT_EQ(log, (Strings{"inner", "outer", "handler"}));
    });
}

TEST(BackNavigation, RankThenOrderThenLatestRegistration) {
    qel_test::on_fresh_thread([] {
        Strings log;
        nav::register_stack(popping("early", 1, 0, 1, log));
        nav::register_stack(popping("late", 1, 0, 1, log));
        nav::register_stack(popping("busy", 1, 5, 0, log));
        nav::go_back();
        nav::go_back();
        nav::go_back();
        // Each back asks in that order and stops at the first stack that pops.
        EXPECT_EQ(log, (Strings{"busy", "busy", "late", "busy", "late", "early"}));
    });
}

TEST(BackNavigation, HandlersByPriorityThenDepthThenLatest) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId root = recording.make_root();
        NodeId shallow = tree::mount_element(root, "qel.container", {}, {});
        NodeId deep = tree::mount_element(shallow, "qel.container", {}, {});
        Strings log;
        nav::register_back_handler(handler(deep, 1, std::nullopt, "gone source", log));
        nav::register_back_handler(handler(shallow, 1, true, "shallow", log));
        nav::register_back_handler(handler(deep, 1, true, "deep", log));
        nav::register_back_handler(handler(deep, 1, true, "deep later", log));
        nav::register_back_handler(handler(root, 0, true, "low", log));
        EXPECT_TRUE(nav::dispatch_back_handlers());
        EXPECT_EQ(log, Strings{"deep later"});
    });
}

TEST(BackNavigation, SystemBackReleasesTheCaptureWhenNobodyTakesIt) {
    qel_test::on_fresh_thread([] {
        BackTree& tree_ = qel_test::RecordingTree::install_as<BackTree>();
        Strings log;
        nav::connect();
        std::uint64_t serial = nav::register_back_handler(handler(NodeId{1, 1}, 0, true, "sheet", log));
        nav::refresh_back_capture();
        EXPECT_EQ(tree_.capture, std::vector<bool>{true});
        tree_.dispatch_to_app(qel_core::NativeEvent{qel_core::EventKind::BackRequested, true});
        EXPECT_EQ(log, Strings{"sheet"});
        nav::unregister_stack(serial);
        EXPECT_EQ(tree_.capture, (std::vector<bool>{true, false}));
        // Nobody enabled: 0 is sent again so the platform handles its back itself.
        nav::system_back();
        EXPECT_EQ(tree_.capture, (std::vector<bool>{true, false, false}));
    });
}

TEST(GuardedMove, ReportsWhyAMoveWasNotMade) {
    qel_test::on_fresh_thread([] {
        BackTree& tree_ = qel_test::RecordingTree::install_as<BackTree>();
        NodeId view{1, 3};
        EXPECT_EQ(nav::move_node(view, 1, std::nullopt, std::nullopt), "no tree at this node");
        auto model = std::make_shared<qel_core::tree_driver::TreeDriver>();
        std::vector<std::uint64_t> moved;
        model->move_row = [&](std::uint64_t row, std::optional<std::uint64_t>, std::optional<std::uint64_t>) {
            moved.push_back(row);
        };
        tree_.model = AnyValue(qel_core::tree_driver::TreeDriverHandle(model));
        EXPECT_EQ(nav::move_node(view, 1, std::nullopt, std::nullopt), "tree is not movable");
        model->move_guard = [](std::uint64_t row, std::optional<std::uint64_t>, std::optional<std::uint64_t>) {
            return row == 2;
        };
        EXPECT_EQ(nav::move_node(view, 2, 7, 0), "move denied by the guard");
        EXPECT_EQ(nav::move_node(view, 1, 7, 0), std::nullopt);
        EXPECT_EQ(moved, std::vector<std::uint64_t>{1});
    });
}

}  // namespace
