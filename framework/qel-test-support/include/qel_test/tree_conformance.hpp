#pragma once
// Answers every NativeTree must give alike: the recording tree that headless tests run on and the
// tree over the real toolkit both run these cases and must produce the expected transcript, so a
// headless test keeps meaning what it says about the real program.
//
// Each case gets the tree and a root element to build under; it answers a short transcript of
// what the tree said. Elements are made with `native` set for containers (views on a real
// toolkit) and unset for layout nodes.

#include "qel_core/layout/layout.hpp"
#include "qel_core/list/records.hpp"
#include "qel_core/tree/native_tree.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_test::conformance {

using qel_core::NodeId;
using qel_core::tree::NativeTree;

struct Case {
    const char* name;
    std::function<std::string(NativeTree&, NodeId root)> run;
    const char* expected;
};

inline NodeId make_box(NativeTree& tree, NodeId parent, bool native = true) {
    NodeId made = tree.create_element(native ? "qel.container" : "qel.layout", qel_core::AnyValue(),
                                      std::make_shared<qel_core::layout::LeafLayout>(), {}, native, false,
                                      qel_reactive::current_owner(), {});
    if (!parent.is_none()) tree.append_child(parent, made);
    return made;
}

inline std::string yes(bool value) { return value ? "y" : "n"; }

inline std::vector<Case> cases() {
    return {
        {"insert beyond the end appends; first child and count follow",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             NodeId a = make_box(tree, box);
             NodeId b = make_box(tree, NodeId{});
             tree.insert_child(box, b, 99);
             NodeId c = make_box(tree, NodeId{});
             tree.insert_child(box, c, 0);
             return std::to_string(tree.child_count(box)) + " " + yes(tree.first_child(box) == c) + " " +
                    yes(tree.parent_of(a) == box) + yes(tree.parent_of(b) == box);
         },
         "3 y yy"},
        {"removal makes the whole subtree stale, and a reused slot is a new id",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             NodeId inner = make_box(tree, box, false);
             NodeId leaf = make_box(tree, inner);
             tree.remove_from_parent(box);
             std::string out = yes(tree.contains(box)) + yes(tree.contains(inner)) + yes(tree.contains(leaf));
             NodeId again = make_box(tree, root);
             const bool reused = again.index == box.index || again.index == inner.index || again.index == leaf.index;
             out += " " + yes(reused) + yes(again != box && again != inner && again != leaf);
             out += " " + yes(tree.kind_of(leaf).has_value()) + std::to_string(tree.child_count(box));
             return out;
         },
         "nnn yy n0"},
        {"moving: onto the same parent, into its own subtree, and a root",
         [](NativeTree& tree, NodeId root) {
             NodeId a = make_box(tree, root);
             NodeId b = make_box(tree, root);
             NodeId inner = make_box(tree, a);
             // One call per statement: the moves depend on one another.
             std::string out = yes(tree.move_element(a, root));
             out += yes(tree.move_element(a, inner));
             out += yes(tree.move_element(root, b));
             out += yes(tree.move_element(inner, b));
             out += " " + yes(tree.parent_of(inner) == b) + std::to_string(tree.child_count(a));
             return out;
         },
         "ynny y0"},
        {"set_children adopts the new list in its order",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             NodeId a = make_box(tree, box);
             NodeId b = make_box(tree, box);
             NodeId c = make_box(tree, root);
             tree.set_children(box, {c, a});
             return std::to_string(tree.child_count(box)) + " " + yes(tree.first_child(box) == c) +
                    yes(tree.parent_of(c) == box) + yes(tree.parent_of(b).has_value()) + yes(tree.contains(b)) + " " +
                    std::to_string(tree.child_count(root));
         },
         "2 yyny 1"},
        {"lookup by element id: a mounted element is found, a removed one is not",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             NodeId kept = make_box(tree, box);
             NodeId gone = make_box(tree, box);
             tree.set_element_id(kept, "row:1");
             tree.set_element_id(gone, "row:2");
             tree.remove_from_parent(gone);
             std::string out = yes(tree.find_by_id("row:1") == kept) + yes(tree.find_by_id("row:2").has_value());
             std::vector<std::string> ids = tree.mounted_ids();
             out += " " + std::to_string(ids.size()) + (ids.empty() ? std::string() : ids.front());
             out += " " + tree.element_id(kept).value_or("none");
             return out;
         },
         "yn 1row row:1"},
        {"disabling: through an ancestor, twice, and enabling what was never disabled",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             NodeId leaf = make_box(tree, box);
             std::string out = yes(tree.is_disabled(leaf));
             tree.set_enabled(box, false);
             tree.set_enabled(box, false);
             out += yes(tree.is_disabled(leaf)) + yes(tree.is_disabled(root));
             tree.set_enabled(leaf, true);
             out += yes(tree.is_disabled(leaf));
             tree.set_enabled(box, true);
             out += yes(tree.is_disabled(leaf));
             return out;
         },
         "nynyn"},
        {"single-child chains: the view that stands for a wrapper, and a view's wrappers",
         [](NativeTree& tree, NodeId root) {
             NodeId outer = make_box(tree, root, false);
             NodeId middle = make_box(tree, outer, false);
             NodeId view = make_box(tree, middle);
             NodeId split = make_box(tree, root, false);
             make_box(tree, split);
             make_box(tree, split);
             std::vector<NodeId> wrappers = tree.wrapper_ancestors(view);
             return yes(tree.native_host(outer) == view) + yes(tree.native_host(split).has_value()) + " " +
                    std::to_string(wrappers.size()) + yes(wrappers.size() == 2 && wrappers[0] == middle);
         },
         "yn 2y"},
        {"handlers are kept in order; links and pairs",
         [](NativeTree& tree, NodeId root) {
             NodeId a = make_box(tree, root);
             NodeId b = make_box(tree, a);
             std::string out = std::to_string(tree.event_handlers(a).size());
             auto first = qel_core::tree::make_handler([](const qel_core::NativeEvent&) {});
             auto second = qel_core::tree::make_handler([](const qel_core::NativeEvent&) {});
             tree.add_event_handler(a, first);
             tree.add_event_handler(a, second);
             std::vector<qel_core::tree::EventHandler> handlers = tree.event_handlers(a);
             out += std::to_string(handlers.size()) + yes(handlers.size() == 2 && handlers[0] == first);
             tree.pair_elements(a, a);
             out += " " + yes(tree.paired_element(a) == a);
             tree.pair_elements(a, b);
             out += yes(tree.paired_element(a) == b);
             tree.remove_from_parent(b);
             out += yes(tree.paired_element(a) == a);
             tree.enable_gesture(a, qel_core::gesture::GestureKind::Tap, true);
             out += " " + yes(tree.gesture_target(a, qel_core::gesture::GestureKind::Tap) == a) +
                    yes(tree.gesture_target(a, qel_core::gesture::GestureKind::Drag).has_value());
             return out;
         },
         "02y yyy yn"},
        {"list cells: reused for the same kind, replaced for another, forgotten on removal",
         [](NativeTree& tree, NodeId root) {
             NodeId list =
                 tree.create_element("qel.list", qel_core::AnyValue(), std::make_shared<qel_core::layout::LeafLayout>(),
                                     {}, false, false, qel_reactive::current_owner(), {});
             tree.append_child(root, list);
             std::string out = yes(tree.mount_list_cell(list, 1, qel_core::list::CellKind::Item, 7).has_value());
             qel_core::list::ListSpec spec;
             spec.count = [] { return std::uint64_t{3}; };
             tree.install_list_model(list, std::move(spec));
             auto fresh = [&](qel_core::list::CellKind kind) -> std::optional<NodeId> {
                 std::optional<qel_core::list::CellMount> mount = tree.mount_list_cell(list, 1, kind, 7);
                 if (!mount || !std::holds_alternative<qel_core::list::FreshCell>(*mount)) return std::nullopt;
                 NodeId cell = std::get<qel_core::list::FreshCell>(*mount).node;
                 tree.register_row_cell(list, 1, cell, qel_reactive::current_owner(), nullptr, kind, 7);
                 return cell;
             };
             std::optional<NodeId> item = fresh(qel_core::list::CellKind::Item);
             std::optional<qel_core::list::CellMount> again =
                 tree.mount_list_cell(list, 2, qel_core::list::CellKind::Item, 7);
             out +=
                 " " + yes(item.has_value()) + yes(again && std::holds_alternative<qel_core::list::ReuseCell>(*again));
             std::optional<NodeId> header = fresh(qel_core::list::CellKind::SectionHeader);
             out += " " + yes(header.has_value()) + yes(item && tree.contains(*item)) +
                    std::to_string(tree.row_cell_ids(list).size());
             tree.remove_row_cell(list, 7);
             out += " " + std::to_string(tree.row_cell_ids(list).size()) + yes(tree.list_model_of(list).has_value());
             return out;
         },
         "n yy yn1 0y"},
        {"stale ids answer empty values",
         [](NativeTree& tree, NodeId root) {
             NodeId box = make_box(tree, root);
             tree.remove_from_parent(box);
             tree.set_element_id(box, "ghost");
             tree.set_enabled(box, false);
             return std::to_string(tree.child_count(box)) + yes(tree.first_child(box).has_value()) +
                    yes(tree.parent_of(box).has_value()) + yes(tree.element_frame(box).has_value()) +
                    yes(tree.is_disabled(box)) + yes(tree.find_by_id("ghost").has_value()) +
                    yes(tree.parent_of(root).has_value());
         },
         "0nnnnnn"},
    };
}

}  // namespace qel_test::conformance
