#include "qel_core/tree/piece_ops.hpp"

#include <gtest/gtest.h>

#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

namespace piece_ops = qel_core::piece_ops;
using qel_core::AnyValue;
using qel_core::NodeId;

// A payload that counts how often it was destroyed.
struct Counted {
    std::shared_ptr<int> drops;
    explicit Counted(std::shared_ptr<int> counter) : drops(std::move(counter)) {}
    Counted(Counted&& other) noexcept : drops(std::move(other.drops)) {}
    Counted(const Counted&) = delete;
    ~Counted() {
        if (drops) ++*drops;
    }
};

std::string fmt_pair(const char* name, std::uint64_t a, std::uint64_t b) {
    return std::string(name) + " " + std::to_string(a) + " " + std::to_string(b);
}

piece_ops::PieceOpHandler handler(std::function<void(NodeId, std::uint64_t, std::uint64_t, AnyValue)> body) {
    return std::make_shared<const std::function<void(NodeId, std::uint64_t, std::uint64_t, AnyValue)>>(std::move(body));
}

TEST(PieceOps, UnansweredInvocationsDropThePayloadOnce) {
    qel_test::with_tree([](auto&, NodeId root) {
        NodeId label =
            qel_core::tree::create_element("qel.label", {}, nullptr, {}, true, false, qel_reactive::root_owner(), {});
        qel_core::tree::append_child(root, label);
        int calls = 0;
        piece_ops::register_op("qel.webview", "qel.webview.eval",
                               handler([&](NodeId, std::uint64_t, std::uint64_t, AnyValue) { ++calls; }));

        auto drops = std::make_shared<int>(0);
        // An operation registered for another kind.
        EXPECT_FALSE(piece_ops::invoke(label, "qel.webview.eval", 1, 2, AnyValue::make<Counted>(drops)));
        EXPECT_EQ(*drops, 1);
        // A removed node.
        qel_core::tree::remove_from_parent(label);
        EXPECT_FALSE(piece_ops::invoke(label, "qel.webview.eval", 1, 2, AnyValue::make<Counted>(drops)));
        EXPECT_EQ(*drops, 2);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(piece_ops::handler_for("qel.label", "qel.webview.eval"));
    });
}

TEST(PieceOps, HandlersGetTheirArgumentsAndMayInvokeFurtherOperations) {
    qel_test::with_tree([](auto&, NodeId root) {
        NodeId view =
            qel_core::tree::create_element("qel.webview", {}, nullptr, {}, true, false, qel_reactive::root_owner(), {});
        qel_core::tree::append_child(root, view);

        std::vector<std::string> seen;
        piece_ops::register_op("qel.webview", "inner", handler([&](NodeId, std::uint64_t a, std::uint64_t b, AnyValue) {
                                   seen.push_back(fmt_pair("inner", a, b));
                               }));
        piece_ops::register_op("qel.webview", "outer",
                               handler([&](NodeId node, std::uint64_t a, std::uint64_t b, AnyValue payload) {
                                   seen.push_back(fmt_pair("outer", a, b) + ":" + payload.get<std::string>());
                                   EXPECT_TRUE(piece_ops::invoke(node, "inner", b, a, AnyValue()));
                               }));
        EXPECT_TRUE(piece_ops::invoke(view, "outer", 3, 4, AnyValue(std::string("script"))));
        EXPECT_EQ(seen, (std::vector<std::string>{"outer 3 4:script", "inner 4 3"}));
    });
}

}  // namespace
