#pragma once
// What the page's labels show now and what assistive technology reads of an element: the recording
// tree keeps a label's first props and the changes sent since, in order.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gamekit_testing/page.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_pieces/leaves.hpp"

namespace matchthree::testing {

// The first label carrying `id` or under it: its text and its colour as last sent.
struct Shown {
    std::string text;
    std::optional<qel_pieces::canvas::Color> colour;
    bool found = false;
};

inline Shown shown_label(const gamekit::test::PageDriver& page, std::string_view id) {
    using qel_pieces::leaves::LabelUpdate;
    std::optional<qel_core::NodeId> at = page.by_id(id);
    if (!at) return {};
    for (qel_core::NodeId node : page.all_nodes(*at)) {
        const auto* props = page.tree.props_as<qel_pieces::leaves::LabelProps>(node);
        if (props == nullptr) continue;
        Shown shown{props->text, props->colour, true};
        for (const auto& update : page.tree.at(node).updates) {
            const auto* change = update.get_if<LabelUpdate>();
            if (change == nullptr) continue;
            if (const auto* only = std::get_if<LabelUpdate::TextOnly>(&change->change)) {
                shown.text = only->text;
            } else if (const auto* runs = std::get_if<LabelUpdate::TextAndRuns>(&change->change)) {
                shown.text = runs->text;
            } else if (const auto* colour = std::get_if<LabelUpdate::Colour>(&change->change)) {
                shown.colour = colour->colour;
            }
        }
        shown.text = qel_localization::without_isolation_marks(shown.text);
        return shown;
    }
    return {};
}

// The text of the label carrying `id`; empty when there is none.
inline std::string shown(const gamekit::test::PageDriver& page, std::string_view id) {
    return shown_label(page, id).text;
}

// The accessibility label, value and role set on the element carrying `id`, on an element under it
// or on one of the decorations around it, the innermost first.
struct Spoken {
    std::optional<std::string> label;
    std::optional<std::string> value;
    qel_spec::AccessibleRole role_kind = qel_spec::AccessibleRole::None;
};

inline Spoken spoken(const gamekit::test::PageDriver& page, std::string_view id) {
    Spoken found;
    std::optional<qel_core::NodeId> node = page.by_id(id);
    auto take = [&](qel_core::NodeId at) {
        const auto& record = page.tree.at(at).accessibility;
        if (!found.label && record.label) found.label = qel_localization::without_isolation_marks(*record.label);
        if (!found.value && record.value) found.value = qel_localization::without_isolation_marks(*record.value);
        if (found.role_kind == qel_spec::AccessibleRole::None) found.role_kind = record.role_kind;
    };
    if (!node) return found;
    for (qel_core::NodeId inner : page.all_nodes(*node)) take(inner);
    for (std::optional<qel_core::NodeId> up = page.tree.at(*node).parent; up; up = page.tree.at(*up).parent) take(*up);
    return found;
}

}  // namespace matchthree::testing
