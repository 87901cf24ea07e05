#include <optional>
#include <string>
#include <vector>

#include "qel/log.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_spec/transfer.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

namespace {

// The drop target nearest the element: its own, else the closest ancestor's.
std::optional<qel_spec::DropTarget> nearest_drop_target(NodeId node) {
    for (std::optional<NodeId> at = node; at; at = qel_core::tree::parent_of(*at)) {
        std::optional<qel_core::AnyValue> record = qel_core::tree::drop_target_of(*at);
        if (!record) continue;
        if (const auto* target = record->get_if<qel_spec::DropTarget>()) return *target;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> drop_bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// One item, as a file manager or a text editor would offer it: the files as a URI list, then the
// text.
qel_spec::transfer::TransferItem dropped_item(const proto::Drop& step) {
    qel_spec::transfer::TransferItem item;
    if (!step.files.empty()) {
        std::string uris;
        for (const std::string& path : step.files) uris += "file://" + path + "\r\n";
        item.representations.emplace_back("text/uri-list", drop_bytes_of(uris));
    }
    if (step.text) item.representations.emplace_back("text/plain", drop_bytes_of(*step.text));
    return item;
}

}  // namespace

Response drop(const proto::Drop& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<qel_spec::DropTarget> target = nearest_drop_target(*node);
    if (!target) return retry(qel::quoted(step.id) + " has no drop target");

    std::vector<qel_spec::transfer::TransferItem> items{dropped_item(step)};
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    // Every operation is allowed, also the codes beyond copy that a target's own decision may
    // name; which one happens is the target's choice.
    qel_spec::DropOffer offer{
        .mime_types = qel_spec::transfer::offered_types(items),
        .operations = {qel_spec::DropOperation::Copy, qel_spec::DropOperation{2}, qel_spec::DropOperation{3}},
        .x = point.x,
        .y = point.y,
        .from_this_app = false};

    const std::string phase = step.phase.value_or("drop");
    if (phase == "drop") {
        if (target->hover(offer) == qel_spec::kDropNone || !target->drop(offer, std::move(items))) {
            return refuse(qel::quoted(step.id) + " refused the drop");
        }
    } else if (phase == "enter") {
        if (target->hover(offer) == qel_spec::kDropNone) return refuse(qel::quoted(step.id) + " refuses this drag");
    } else if (phase == "leave") {
        target->leave();
    } else {
        return refuse("unknown drop phase " + qel::quoted(phase) + " (enter, leave or drop)");
    }
    qel_reactive::flush();
    return Response::success();
}

}  // namespace qel_script::tree_steps
