#include "qel_core/tree/functions.hpp"

#include <utility>

#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"

namespace qel_core::tree {

void invalidate_node(NodeId element) {
    call([&](NativeTree& tree) {
        tree.mark_needs_layout(element);
        tree.set_tree_dirty();
    });
}

void layout_changed() {
    call([](NativeTree& tree) { tree.run_layout(); });
}

void relayout() {
    call([](NativeTree& tree) {
        tree.set_tree_dirty();
        tree.run_layout();
    });
}

void resize_window_root(NodeId element, double width, double height) {
    call([&](NativeTree& tree) {
        tree.set_window_size(element, width, height);
        tree.set_tree_dirty();
        tree.run_layout();
    });
}

void resize_root(NodeId element, double width, double height) {
    call([&](NativeTree& tree) {
        tree.set_root_size(element, width, height);
        tree.set_tree_dirty();
        tree.run_layout();
    });
}

void update_and_relayout(NodeId element, AnyValue update) {
    call([&](NativeTree& tree) {
        tree.update_props(element, std::move(update), false);
        tree.mark_needs_layout(element);
        tree.set_tree_dirty();
        tree.run_layout();
    });
}

std::optional<Rect> root_frame() {
    return call([](NativeTree& tree) -> std::optional<Rect> {
        std::optional<NodeId> root = tree.root_node();
        if (!root) return std::nullopt;
        return tree.element_frame(*root);
    });
}

std::optional<Rect> first_child_frame(NodeId element) {
    return call([&](NativeTree& tree) -> std::optional<Rect> {
        std::optional<NodeId> child = tree.first_child(element);
        if (!child) return std::nullopt;
        return tree.element_frame(*child);
    });
}

std::optional<ElementDescription> element_description(NodeId element) {
    std::optional<ElementDescription> description = tentative([&](NativeTree& tree) {
        ElementDescription found;
        found.accessibility = tree.accessibility_snapshot(element);
        if (!found.accessibility) found.native = tree.native_snapshot(element);
        return found;
    });
    if (!description || (!description->accessibility && !description->native)) return std::nullopt;
    return description;
}

std::optional<std::string> node_element_id(NodeId element) {
    std::optional<std::optional<std::string>> id =
        tentative([&](NativeTree& tree) { return tree.element_id(element); });
    if (!id) return std::nullopt;
    return *id;
}

void set_element_text(NodeId element, std::string text) {
    std::optional<std::string> kind = call([&](NativeTree& tree) { return tree.kind_of(element); });
    if (kind == "qel.text_area") {
        call([&](NativeTree& tree) { tree.update_props(element, TextAreaTextUpdate{std::move(text)}, false); });
    } else if (kind == "qel.text_field") {
        call([&](NativeTree& tree) { tree.update_props(element, TextFieldTextUpdate{std::move(text)}, false); });
    } else {
        dispatch_event(element, NativeEvent::text_input(std::move(text), kSynthesizedTextOrigin, 0));
    }
}

Support feature_status(std::uint8_t code) {
    const Support answer = call([&](NativeTree& tree) { return tree.feature_status(code); });
    if (code >= 1 && code <= 4 && answer == Support::NotOffered) return Support::Partly;
    return answer;
}

void close_root(NodeId element) {
    call([&](NativeTree& tree) {
        tree.remove_root_size(element);
        tree.remove_from_parent(element);
    });
}

}  // namespace qel_core::tree

namespace qel_core {

tree::Support supports(std::uint8_t feature) {
    return tree::call([&](tree::NativeTree& tree) { return tree.supports(feature); });
}

void open_uri(const std::string& uri) {
    // Under a conformance run the URL is recorded for the test to check, never opened.
    if (conformance::capture_opened_url(uri)) return;
    tree::call([&](tree::NativeTree& tree) { tree.open_uri(uri); });
}

}  // namespace qel_core
