#pragma once
// Core functions that combine tree operations in one tree call, and the tentative questions.

#include "qel_core/tree/native_tree.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace qel_core::tree {

void invalidate_node(NodeId element);
void layout_changed();
void relayout();
void resize_window_root(NodeId element, double width, double height);
void resize_root(NodeId element, double width, double height);
void update_and_relayout(NodeId element, AnyValue update);
std::optional<Rect> root_frame();
std::optional<Rect> first_child_frame(NodeId element);
// The accessibility label, value and hint, else what the native control shows; tentative.
struct ElementDescription {
    std::optional<AccessibilitySnapshot> accessibility;
    std::optional<NativeSnapshot> native;
};
std::optional<ElementDescription> element_description(NodeId element);
// Tentative: none while the tree is in use or absent.
std::optional<std::string> node_element_id(NodeId element);
// Text fields and areas take the text directly; other kinds get a synthesized text-input event.
void set_element_text(NodeId element, std::string text);
// For codes 1 to 4 a "not offered" answer becomes "partly".
Support feature_status(std::uint8_t code);
void close_root(NodeId element);

// The text update of text fields and text areas.
struct TextFieldTextUpdate {
    std::string text;
};
struct TextAreaTextUpdate {
    std::string text;
};
inline constexpr const char* kSynthesizedTextOrigin = "qel:synthesized-text";

}  // namespace qel_core::tree

namespace qel_core {
tree::Support supports(std::uint8_t feature);
// Offers the URI to the automation capture first; opens it only when it was not captured.
void open_uri(const std::string& uri);
}  // namespace qel_core
